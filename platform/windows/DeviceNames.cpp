#include "platform/DeviceNames.h"

#include <QDir>
#include <QRegularExpression>

bool isDeviceName(const QString& text)
{
    // A serial or parallel port by its name, or any device in the \\.\ form.
    static const QRegularExpression port(QStringLiteral("^(COM|LPT)[1-9][0-9]*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return port.match(text).hasMatch() ||
           QDir::toNativeSeparators(text).startsWith(QStringLiteral("\\\\.\\"));
}
