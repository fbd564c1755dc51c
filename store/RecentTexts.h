#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstddef>

// The strings of a column whose texts repeat: one of the last few texts read shares its string.
class RecentTexts
{
public:
    const QString& text(QByteArrayView utf8);

private:
    // Short texts, compared byte by byte from the end, where dates differ.
    static bool sameBytes(const QByteArray& known, QByteArrayView utf8);

    struct Entry
    {
        QByteArray utf8;
        QString text;
    };
    std::array<Entry, 8> m_entries;
    std::size_t m_used = 0;
    std::size_t m_lastFound = 0;
};
