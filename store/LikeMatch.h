#pragma once

#include <QByteArrayView>

// SQLite's LIKE without an escape character, on UTF-8: "%" matches any run of characters, "_"
// exactly one, ASCII letters match either case, and text and pattern end at a NUL. Characters are
// read as SQLite reads them, so that malformed UTF-8 and U+FFFE, U+FFFF and surrogates, all read
// as U+FFFD, match alike. Unlike SQLite's own, its time grows with the product of the two lengths
// at most, whatever the number of "%": a pattern typed into a statistics field cannot hang the
// desk.
bool likeMatches(QByteArrayView pattern, QByteArrayView text);
