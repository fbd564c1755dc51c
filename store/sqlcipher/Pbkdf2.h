#pragma once

#include <QByteArray>
#include <QByteArrayView>

// PBKDF2 with HMAC-SHA1 (RFC 8018), as SQLCipher 3 derives a database's page key from its
// passphrase and the file's salt. Computed on SHA-1's compression function from the two pad
// states, which OpenSSL 3's own PBKDF2 copies as whole hash contexts at every iteration: the same
// key in about a third of the time (16 against 46 ms for SQLCipher's 64,000 iterations). The
// iterations, which are what makes guessing a passphrase costly, are not fewer.
QByteArray pbkdf2HmacSha1(QByteArrayView password, QByteArrayView salt, int iterations, int length);
