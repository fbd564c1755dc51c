#pragma once

#include <QFont>

// The printer font: face and style never change, only the size, in points at the resolution of
// the device it is drawn on.
inline QFont printerFont(int points)
{
    return QFont(QStringLiteral("MS Sans Serif"), points);
}
