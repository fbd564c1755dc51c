#pragma once

#include <QFont>
#include <QStringList>

// The printer font: face and style never change, only the size, in points at the resolution of
// the device it is drawn on.
inline QFont printerFont(int points)
{
#ifdef Q_OS_WIN
    // Windows' "MS Sans Serif" is a bitmap face without Chinese: a printer gets its text as
    // outlines, which nothing can read back. These are outline faces with Chinese: Windows' own
    // (every language edition of Windows 10 and 11 has them), then the one Wine offers from the
    // Linux fonts.
    QFont font;
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(points);
    return font;
#else
    return QFont(QStringLiteral("MS Sans Serif"), points);
#endif
}
