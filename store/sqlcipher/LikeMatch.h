#pragma once

#include <QByteArrayView>

#include <vector>

// SQLite's LIKE without an escape character, on UTF-8: "%" matches any run of characters, "_"
// exactly one, ASCII letters match either case, and text and pattern end at a NUL. Characters are
// read as SQLite reads them, so that malformed UTF-8 and U+FFFE, U+FFFF and surrogates, all read
// as U+FFFD, match alike. Unlike SQLite's own, its time grows with the product of the two lengths
// at most, whatever the number of "%": a pattern typed into a statistics field cannot hang the
// desk. The pattern is read once, for all the texts of a query; one pattern serves one thread.
class LikePattern
{
public:
    explicit LikePattern(QByteArrayView pattern);

    bool matches(QByteArrayView text) const;

private:
    std::vector<char32_t> m_characters;
    // The text being matched, read into characters; kept to spare an allocation per text.
    mutable std::vector<char32_t> m_text;
};
