#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a ticket's exit code carries: which key signed it, the desk, the ticket's serial (its
// stored row id) and the issue date and time as printed on the ticket.
struct ExitCodeFields
{
    QString keyId;
    QString deskId;
    qint64 serial = 0;
    QString date; // yyyy-MM-dd
    QString time; // HH:mm:ss

    bool operator==(const ExitCodeFields&) const = default;
};

// The code is "CT1:KEY:DESK:SERIAL:yyyyMMddHHmmss:MAC", in upper-case letters, digits and ":"
// only, so that a QR code holds it in alphanumeric mode and a scanner typing in the wrong case
// still gives it back. MAC is HMAC-SHA-256 over everything before it, its first 80 bits in
// base 32 (A-Z, 2-7).
namespace ExitCode {
inline constexpr QStringView Tag = u"CT1";
inline constexpr int MacBits = 80;

// The code for a ticket, signed with the key.
QString sign(const ExitCodeFields& fields, const QByteArray& key);

// What a scanner typed as the code it read: spaces, tabs and line ends dropped, letters upper case.
QString normalized(const QString& scanned);

// Whether a normalized text starts like an exit code at all (the tag and a ":").
bool looksLikeCode(const QString& code);

// The fields of a normalized code, when it has the code's shape (its MAC is not checked here);
// none when a part is missing, malformed, or the date and time is no real one.
std::optional<ExitCodeFields> parse(const QString& code);

// Whether the code's MAC is the one the key gives its fields.
bool macHolds(const QString& code, const QByteArray& key);

// A new random key of 256 bits.
QByteArray generateKey();
} // namespace ExitCode
