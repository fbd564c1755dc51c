#include "gui/Fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    // WenQuanYi Micro Hei carries both scripts, and its Latin is narrow enough for the grid's
    // date and time columns; DejaVu Sans is the fallback for anything it lacks.
    const QString chinese = QStringLiteral("WenQuanYi Micro Hei");
    const QString fallback = QStringLiteral("DejaVu Sans");
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {chinese, fallback});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {chinese, fallback});
}
