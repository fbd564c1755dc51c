/*
 * Registers substitutes for two font names, the Latin face first for one and the Chinese face
 * first for the other.
 */
#include "app/Fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    const QString chinese = QStringLiteral("WenQuanYi Micro Hei");
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("DejaVu Sans"), chinese});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {chinese, QStringLiteral("DejaVu Sans")});
}
