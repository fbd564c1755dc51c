/*
 * Converts UTF-8 texts to strings through a small cache, so that a repeated text is not converted
 * again.
 */
#include "store/RecentTexts.h"

const QString& RecentTexts::text(QByteArrayView utf8)
{
    // The one found last is the likeliest.
    for (std::size_t i = 0; i < m_used; ++i) {
        const std::size_t index = (m_lastFound + i) % m_used;
        if (sameBytes(m_entries[index].utf8, utf8)) {
            m_lastFound = index;
            return m_entries[index].text;
        }
    }
    // With all 8 entries used, the slot after the last one found or filled is overwritten: from 7,
    // (7 + 1) % 8 gives 0. A reference returned earlier for that slot then shows the new text.
    m_lastFound = m_used < m_entries.size() ? m_used++ : (m_lastFound + 1) % m_used;
    Entry& entry = m_entries[m_lastFound];
    entry.utf8 = utf8.toByteArray();
    entry.text = QString::fromUtf8(utf8);
    return entry.text;
}

bool RecentTexts::sameBytes(const QByteArray& known, QByteArrayView utf8)
{
    if (known.size() != utf8.size()) {
        return false;
    }
    for (qsizetype i = utf8.size() - 1; i >= 0; --i) {
        if (known.at(i) != utf8.at(i)) {
            return false;
        }
    }
    return true;
}
