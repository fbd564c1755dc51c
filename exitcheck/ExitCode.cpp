/*
 * Builds exit codes and takes them apart again. Signing joins the tag, key id, desk, serial and
 * stamp with colons, then appends a MAC over that text. Reading expects text that has been through
 * normalized(), since parse() and macHolds() compare upper-case characters as they stand. parse()
 * looks only at the shape and macHolds() only at the MAC, so neither alone vouches for a code.
 */
#include "exitcheck/ExitCode.h"

#include <QDate>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTime>

namespace {
constexpr QStringView Separator = u":";
constexpr QStringView StampFormat = u"yyyyMMddHHmmss";
// 80 bits at five a character make 16 characters. MacBits must stay a multiple of 5, or the
// division drops the remainder.
constexpr int MacCharacters = ExitCode::MacBits / 5;

// RFC 4648's alphabet without padding: the MAC's bits, five a character.
QString base32(const QByteArray& bytes, int characters)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString text;
    text.reserve(characters);
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // Bits already written are not cleared: at most 4 left over plus 8 new ones are still
        // wanted, and the mask below hides the older ones. A first byte of 0xff gives "7" and
        // leaves 3 bits for the next.
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5 && text.size() < characters) {
            bits -= 5;
            text.append(QLatin1Char(Alphabet[(buffer >> bits) & 0x1f]));
        }
        if (text.size() == characters) {
            break;
        }
    }
    return text;
}

QString macOf(QStringView signedPart, const QByteArray& key)
{
    const QByteArray digest =
        QMessageAuthenticationCode::hash(signedPart.toUtf8(), key, QCryptographicHash::Sha256);
    return base32(digest, MacCharacters);
}

QString stampOf(const ExitCodeFields& fields)
{
    // "2024-05-06" and "07:08:09" become "20240506070809".
    QString stamp = fields.date + fields.time;
    stamp.remove(u'-');
    stamp.remove(u':');
    return stamp;
}

bool isDigits(QStringView text)
{
    // isDigit() also accepts the digits of other scripts, hence the ASCII bound.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c < u'\x80'; });
}

bool isId(QStringView text)
{
    return !text.isEmpty() && text.size() <= 8 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}
} // namespace

QString ExitCode::sign(const ExitCodeFields& fields, const QByteArray& key)
{
    // The ids are not checked here: unless they are one to eight capitals or digits, parse()
    // refuses the finished code.
    const QString signedPart = QStringList{Tag.toString(), fields.keyId, fields.deskId,
                                           QString::number(fields.serial), stampOf(fields)}
                                   .join(Separator);
    return signedPart + u':' + macOf(signedPart, key);
}

QString ExitCode::normalized(const QString& scanned)
{
    QString code;
    code.reserve(scanned.size());
    for (const QChar c : scanned) {
        // Other control characters go too, wherever they stand in the text.
        if (!c.isSpace() && c.category() != QChar::Other_Control) {
            code.append(c.toUpper());
        }
    }
    return code;
}

bool ExitCode::looksLikeCode(const QString& code)
{
    // The colon is required so that a longer tag, such as "CT12:", does not pass.
    return code.startsWith(Tag) && QStringView(code).sliced(Tag.size()).startsWith(Separator);
}

std::optional<ExitCodeFields> ExitCode::parse(const QString& code)
{
    const QList<QStringView> parts = QStringView(code).split(Separator);
    // The sizes are settled here, so the fixed slices of the stamp below stay in range. Nineteen
    // digits can still exceed a qint64, as 9999999999999999999 does; serialFits catches that.
    if (parts.size() != 6 || parts[0] != Tag || !isId(parts[1]) || !isId(parts[2]) || !isDigits(parts[3]) ||
        parts[3].size() > 19 || parts[4].size() != StampFormat.size() || !isDigits(parts[4]) ||
        parts[5].size() != MacCharacters) {
        return std::nullopt;
    }
    bool serialFits = false;
    const qint64 serial = parts[3].toLongLong(&serialFits);
    // Read digit by digit: a format string is parsed anew at every call.
    const QStringView stamp = parts[4];
    const auto number = [&](qsizetype from, qsizetype length) {
        return stamp.sliced(from, length).toInt();
    };
    // Digits alone do not make a date: 20240230 or an hour of 24 gives an invalid value, refused
    // below.
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2));
    if (!serialFits || !date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    QString dashedDate = stamp.first(8).toString();
    // The later position goes first, so that the earlier one does not shift: 20240506, 202405-06,
    // 2024-05-06.
    dashedDate.insert(6, u'-');
    dashedDate.insert(4, u'-');
    QString colonedTime = stamp.sliced(8).toString();
    colonedTime.insert(4, u':');
    colonedTime.insert(2, u':');
    return ExitCodeFields{
        .keyId = parts[1].toString(),
        .deskId = parts[2].toString(),
        .serial = serial,
        .date = dashedDate,
        .time = colonedTime,
    };
}

bool ExitCode::macHolds(const QString& code, const QByteArray& key)
{
    const qsizetype macStart = code.lastIndexOf(Separator);
    // HMAC would take an empty key and still give a MAC, one that needs no secret.
    if (macStart < 0 || key.isEmpty()) {
        return false;
    }
    const QString expected = macOf(QStringView(code).first(macStart), key);
    const QStringView given = QStringView(code).sliced(macStart + 1);
    // Compared in full whatever differs, so that the time taken tells nothing of the MAC.
    if (given.size() != expected.size()) {
        return false;
    }
    // A differing bit, once set, stays set, so only identical texts leave 0.
    char16_t difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i) {
        difference |= given[i].unicode() ^ expected[i].unicode();
    }
    return difference == 0;
}

QByteArray ExitCode::generateKey()
{
    // The array starts uninitialized; the next line fills all 32 bytes from the system's
    // generator.
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}
