// The SQLCipher store does not leave the date LIKE to SQLite: it seeks the date index with ranges
// of its own. On random tickets and patterns it must find exactly the rows that SQLite's own LIKE
// finds on the same file; so must the PostgreSQL store, when a test server is there.

#include "store/postgres/PostgresStore.h"
#include "store/sqlcipher/DayQueryPlan.h"
#include "store/sqlcipher/SqlCipherFile.h"
#include "store/sqlcipher/SqlCipherStore.h"
#include "support/KeyedSqlite.h"
#include "support/PgTestDatabase.h"
#include "support/StoreShortcuts.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

namespace {
const QString Key = QStringLiteral("like range key");

// What the store must match: SQLite's LIKE on every row ("+" keeps the index out). SQLite's own
// index-backed LIKE is run beside it but not trusted: SQLite 3.15 seeks a prefix holding U+FFFE or
// U+FFFF by its bytes and so misses the texts LIKE reads alike with it.
const QString ScanSql = QStringLiteral("SELECT 房间号 FROM xiaoshou WHERE +日期 LIKE ?1 AND +车牌号 LIKE ?2");
const QString IndexedSql =
    QStringLiteral("SELECT 房间号 FROM xiaoshou WHERE 日期 LIKE ?1 AND 车牌号 LIKE ?2");

// Enough to meet every edge below many times over, few enough to finish in seconds.
constexpr int RowCount = 400;
constexpr int DatePatternCount = 3000;
constexpr int PlatePatternCount = 600;
constexpr int PostgresPatternCount = 1500;

using Text = std::u32string;

// Where the index range and LIKE can part: letters that LIKE folds and their neighbours in byte
// order (after '@' comes 'A', after 'Z' comes '[', after '`' comes 'a'), the digits and the dash of
// a date with theirs, CJK characters with the code points on either side, letters LIKE does not
// fold, the ends of the UTF-8 lengths, a character whose last byte is 0xBF, the three characters
// LIKE reads alike and one outside the BMP.
const Text Alphabet = U"aAbBmMyYzZ@[\\`{~\x7f"
                      U"0129-,./ "
                      U"\u65E4\u65E5\u65E6\u672B\u672C\u672D\u671E\u671F\u6720\u65FF\u6600"
                      U"\u00E9\u00C9\u0434\u0414\u0080\u07FF\u0800"
                      U"\uFFFD\uFFFE\uFFFF\U0001F600";

// The letters and their neighbours in byte order alone.
const Text LetterEdges = U"aAbBzZ@[`{";

QString toQString(const Text& text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

// A pattern or value as it can be typed into a u"" literal again: printable ASCII as itself.
QString printable(const QString& text)
{
    QString shown = QStringLiteral("\"");
    for (const char32_t c : text.toUcs4()) {
        if (c == 0) {
            shown += u"\\0"_qs;
        } else if (c == U'\\' || c == U'"') {
            shown += QLatin1Char('\\') + QChar(c);
        } else if (c >= 0x20 && c < 0x7F) {
            shown += QChar(c);
        } else if (c <= 0xFFFF) {
            shown += QString::asprintf("\\u%04X", uint(c));
        } else {
            shown += QString::asprintf("\\U%08X", uint(c));
        }
    }
    return shown + QLatin1Char('"');
}

class Random
{
public:
    explicit Random(quint32 seed)
        : m_generator(seed)
    {}

    int below(int bound) { return int(m_generator.bounded(quint32(bound))); }
    bool chance(int percent) { return below(100) < percent; }
    char32_t character() { return Alphabet.at(std::size_t(below(int(Alphabet.size())))); }

    template <typename List> const auto& pick(const List& list) { return list.at(below(int(list.size()))); }

private:
    QRandomGenerator m_generator;
};

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The code point next to c, stepping over the surrogates, which no text can hold.
char32_t neighbour(char32_t c, int step)
{
    char32_t next = c + char32_t(step);
    if (isSurrogate(next)) {
        next = step > 0 ? 0xE000 : 0xD7FF;
    }
    return next == 0 || next > 0x10FFFF ? c : next;
}

char32_t otherCase(char32_t c)
{
    if (c > 0xFFFF) {
        return c;
    }
    const QChar q(c);
    return q.isUpper() ? q.toLower().unicode() : q.toUpper().unicode();
}

// Letters flipped to the other case at random: ASCII ones fold for LIKE, the others must not.
Text caseMixed(Random& random, Text text)
{
    for (char32_t& c : text) {
        if (random.chance(50)) {
            c = otherCase(c);
        }
    }
    return text;
}

Text randomText(Random& random, int maxLength, int percentChance, int underscoreChance)
{
    Text text;
    for (int length = random.below(maxLength + 1); length > 0; --length) {
        const int roll = random.below(100);
        text += roll < percentChance                      ? U'%'
                : roll < percentChance + underscoreChance ? U'_'
                                                          : random.character();
    }
    return text;
}

Text realisticDate(Random& random)
{
    const QString date = QString::asprintf("%04d-%02d-%02d", 2025 + random.below(3), 1 + random.below(12),
                                           1 + random.below(31));
    const QList<uint> ucs4 = date.toUcs4();
    return Text(ucs4.cbegin(), ucs4.cend());
}

// A value next to another in byte order: cut somewhere, the cut's last character moved by one.
Text nearValue(Random& random, const Text& value)
{
    if (value.empty()) {
        return Text(1, random.character());
    }
    const std::size_t cut = 1 + std::size_t(random.below(int(value.size())));
    Text near = value.substr(0, cut);
    near.back() = neighbour(near.back(), random.chance(50) ? 1 : -1);
    if (random.chance(50)) {
        near += value.substr(cut);
    }
    return near;
}

// What may follow a literal prefix in a pattern.
Text patternTail(Random& random, const Text& valueRest)
{
    switch (random.below(9)) {
    case 0:
    case 1:
        return U"%";
    case 2:
        return U"_";
    case 3:
        return U"";
    case 4:
        return random.chance(50) ? U"%%" : U"_%";
    case 5:
        return U"%_";
    case 6:
        return U"%" + valueRest.substr(std::size_t(random.below(int(valueRest.size()) + 1)));
    case 7:
        return Text(std::size_t(1 + random.below(std::max<int>(1, int(valueRest.size())))), U'_');
    default:
        return randomText(random, 3, 40, 20);
    }
}

Text datePattern(Random& random, const QList<Text>& values)
{
    const Text& value = random.pick(values);
    const std::size_t cut = std::size_t(random.below(int(value.size()) + 1));
    const Text prefix = random.chance(40) ? caseMixed(random, value.substr(0, cut)) : value.substr(0, cut);
    switch (random.below(12)) {
    case 0:
    case 1:
        return randomText(random, 6, 25, 15);
    case 2:
    case 3:
    case 4:
    case 5:
        return prefix + patternTail(random, value.substr(cut));
    case 6:
        return caseMixed(random, value);
    case 7:
        return randomText(random, 4, 60, 40).insert(0, 1, U'%');
    case 8:
        return Text();
    case 9:
        return nearValue(random, prefix) + patternTail(random, value.substr(cut));
    case 10: {
        // Wildcards inside a value, as in "2026-__-01".
        Text masked = value;
        for (char32_t& c : masked) {
            if (random.chance(25)) {
                c = U'_';
            }
        }
        return masked;
    }
    default:
        return prefix + random.pick(QList<Text>{U"%", U"_", U"_%"}) + randomText(random, 3, 20, 20) +
               value.substr(cut);
    }
}

Text platePattern(Random& random, const QList<Text>& plates)
{
    const Text& plate = random.pick(plates);
    const std::size_t cut = std::size_t(random.below(int(plate.size()) + 1));
    switch (random.below(8)) {
    case 0:
    case 1:
        return U"%";
    case 2:
        return Text(std::size_t(2 + random.below(3)), U'%');
    case 3:
        return Text();
    case 4:
        return caseMixed(random, plate.substr(0, cut)) + patternTail(random, plate.substr(cut));
    case 5:
        return caseMixed(random, plate);
    default:
        return randomText(random, 5, 30, 20);
    }
}

// The six statements the store picks from, by the patterns that pick them.
QString statementName(const QString& datePattern, const QString& platePattern)
{
    const QByteArray sql = dayQueryStatement(datePattern, platePattern);
    const QString date = !sql.contains("UNION ALL")  ? u"scan"_qs
                         : sql.count("LIKE ?1") == 1 ? u"prefix range"_qs
                                                     : u"prefix range and LIKE"_qs;
    return date + (sql.contains("车牌号 LIKE") ? u", plate LIKE"_qs : u", any plate"_qs);
}

// Patterns at the edges of the index range, checked whatever the seed.
QStringList edgeDatePatternList()
{
    return QStringList{u"2026-12-01"_qs,
                       u"2026-12%"_qs,
                       u"2026-12-0_"_qs,
                       u"2026-12_%"_qs,
                       u"2026%"_qs,
                       u"2026-12"_qs,
                       u"2026-1_"_qs,
                       u"2026-%-01"_qs,
                       u"2026-12-01%"_qs,
                       QStringLiteral("2026-12\0zz%"),
                       QStringLiteral("2026\0"),
                       u"AB@%"_qs,
                       u"ab@%"_qs,
                       u"ab@_"_qs,
                       u"AB@_"_qs,
                       u"ab@"_qs,
                       u"ab[%"_qs,
                       u"ab`%"_qs,
                       u"abz%"_qs,
                       u"ABZ%"_qs,
                       u"abZ"_qs,
                       u"ab{%"_qs,
                       u"ab%"_qs,
                       u"aB%"_qs,
                       u"ab_"_qs,
                       u"日本%"_qs,
                       u"日本_"_qs,
                       u"日%"_qs,
                       u"日本期"_qs,
                       u"\u65E4%"_qs,
                       u"\u65E6%"_qs,
                       u"\u65FF%"_qs,
                       u"\u6600%"_qs,
                       u"\uFFFD%"_qs,
                       u"\uFFFE%"_qs,
                       u"\uFFFF1"_qs,
                       u"\u00E9%"_qs,
                       u"\u00C9%"_qs,
                       u"%"_qs,
                       u"%%"_qs,
                       u"_"_qs,
                       u"__%"_qs,
                       u"%_"_qs,
                       QString(),
                       QStringLiteral("\0"),
                       u"a%b"_qs,
                       u"a_b"_qs};
}

QStringList edgePlatePatternList()
{
    return QStringList{u"%"_qs, u"%%"_qs, u"%%%"_qs, QString(),  u"_"_qs,   u"_%"_qs, u"%_"_qs,
                       u"p"_qs, u"P"_qs,  u"京%"_qs, u"京a%"_qs, u"%1%"_qs, u"b"_qs};
}

// The date patterns the plate patterns are tried with: every statement of the store.
QStringList edgePlateDates()
{
    return QStringList{u"%"_qs, u"2026-12%"_qs, u"2026-12-01"_qs, QString(), u"ab@%"_qs};
}

// How a row went in, as its date is kept.
enum class DateKind
{
    Text,
    Blob,
    Null,
    ThroughStore,
};

struct StoredRow
{
    QString room;
    QString date;
    QString plate;
    DateKind dateKind = DateKind::Text;
    bool plateNull = false;
    bool plateBlob = false;

    QString kindName() const
    {
        switch (dateKind) {
        case DateKind::Text:
            break;
        case DateKind::Blob:
            return u"BLOB"_qs;
        case DateKind::Null:
            return u"NULL"_qs;
        case DateKind::ThroughStore:
            return u"text through the store"_qs;
        }
        return u"text"_qs;
    }

    QString describe() const
    {
        const QString shownPlate =
            plateNull ? u"NULL"_qs : printable(plate) + (plateBlob ? u" BLOB"_qs : u""_qs);
        return u"%1 date %2 (%3) plate %4"_qs.arg(
            room, dateKind == DateKind::Null ? u"NULL"_qs : printable(date), kindName(), shownPlate);
    }
};
} // namespace

class TestStoreLikerange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void edgeDatePatterns_data();
    void edgeDatePatterns();
    void edgePlatePatterns_data();
    void edgePlatePatterns();
    void randomDatePatterns();
    void randomPlatePatterns();
    void everyStatementFoundRows();
    void postgresStoreMatchesSqlite();

private:
    void addRandomRows(Random& random);
    void addEdgeRows();
    void insertRaw(const StoredRow& row);
    QStringList storeRooms(const QString& datePattern, const QString& platePattern);
    QStringList sqliteRooms(const QString& sql, const QString& datePattern, const QString& platePattern);
    // The rows of some that others lacks, described for a failure's text.
    QString rowList(const QStringList& some, const QStringList& others) const;
    QString failure(const QString& store, const QString& datePattern, const QString& platePattern,
                    const QStringList& found, const QStringList& expected) const;
    // Empty when the store and SQLite agree, otherwise the failure's text.
    QString check(const QString& datePattern, const QString& platePattern);

    quint32 m_seed = 0;
    QTemporaryDir m_dir;
    std::unique_ptr<KeyedSqlite> m_raw;
    std::unique_ptr<SqlCipherStore> m_store;
    QList<StoredRow> m_rows;
    QHash<QString, qsizetype> m_rowOfRoom;
    QList<Text> m_dates;
    QList<Text> m_plates;
    // Statements that found at least one row, and how many patterns each was picked for.
    QHash<QString, int> m_statementUses;
    QSet<QString> m_statementsWithRows;
    int m_blobRowsByIndex = 0;
    int m_indexedDisagreements = 0;
    int m_u0080Patterns = 0;
};

void TestStoreLikerange::initTestCase()
{
    const QByteArray seedText = qgetenv("CTPRINT_TEST_SEED");
    bool seedRead = true;
    m_seed = seedText.isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch()) : seedText.toUInt(&seedRead);
    QVERIFY2(seedRead, "CTPRINT_TEST_SEED is not an unsigned number");
    qInfo("seed %u (CTPRINT_TEST_SEED=%u replays this run)", m_seed, m_seed);

    QVERIFY(m_dir.isValid());
    DatabaseConfig config;
    config.path = m_dir.filePath(u"likerange.db"_qs);
    config.password = Key;
    SqlCipherFile::createDatabase(config);
    m_raw = std::make_unique<KeyedSqlite>(config.path, Key);
    m_store = std::make_unique<SqlCipherStore>(config);
    m_store->openTicketTable();

    Random random(m_seed);
    m_raw->execute(u"BEGIN"_qs);
    addEdgeRows();
    addRandomRows(random);
    m_raw->execute(u"COMMIT"_qs);
    // The store's own writes come after the plain connection's transaction, which would block them.
    for (const StoredRow& row : std::as_const(m_rows)) {
        if (row.dateKind == DateKind::ThroughStore) {
            appendTicket(*m_store, TicketRecord{row.room, row.plate, u"x"_qs, row.date, u"12:00:00"_qs});
        }
    }
    QCOMPARE(m_raw->query(u"SELECT count(*) FROM xiaoshou"_qs), QStringList{QString::number(m_rows.size())});
}

void TestStoreLikerange::insertRaw(const StoredRow& row)
{
    if (row.dateKind == DateKind::ThroughStore) {
        return;
    }
    QStringList values{row.room};
    const auto bound = [&values](const QString& value, bool isNull, bool isBlob) {
        if (isNull) {
            return u"NULL"_qs;
        }
        values << value;
        const QString parameter = u"?"_qs + QString::number(values.size());
        return isBlob ? u"CAST(%1 AS BLOB)"_qs.arg(parameter) : parameter;
    };
    const QString plate = bound(row.plate, row.plateNull, row.plateBlob);
    const QString date = bound(row.date, row.dateKind == DateKind::Null, row.dateKind == DateKind::Blob);
    m_raw->query(
        u"INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间) VALUES (?1, %1, 'x', %2, '12:00:00')"_qs
            .arg(plate, date),
        values);
}

// Values at the edges the random patterns are meant to find, whatever the seed.
void TestStoreLikerange::addEdgeRows()
{
    const QList<std::pair<QString, DateKind>> dates{
        {u"2026-12-01"_qs, DateKind::Text},
        {u"2026-12-31"_qs, DateKind::Text},
        {u"2026-12"_qs, DateKind::Text},
        {u"2026-13"_qs, DateKind::Text},
        {u"2026-11-30"_qs, DateKind::Text},
        {u"2026-12-02"_qs, DateKind::Blob},
        {QStringLiteral("2026-12\0-99"), DateKind::ThroughStore},
        {QStringLiteral("2026\0-12-01"), DateKind::ThroughStore},
        {u"AB@1"_qs, DateKind::Text},
        {u"ab@2"_qs, DateKind::Text},
        {u"AB@3"_qs, DateKind::Blob},
        {u"ab@"_qs, DateKind::Text},
        {u"abA"_qs, DateKind::Text},
        {u"aba"_qs, DateKind::Blob},
        {u"ab[1"_qs, DateKind::Text},
        {u"ab`"_qs, DateKind::Text},
        {u"abz"_qs, DateKind::Text},
        {u"ABZ"_qs, DateKind::Blob},
        {u"ab{"_qs, DateKind::Text},
        {u"日本"_qs, DateKind::Text},
        {u"日本期"_qs, DateKind::Text},
        {u"日期"_qs, DateKind::Blob},
        {u"\u65E4"_qs, DateKind::Text},
        {u"\u65E6"_qs, DateKind::Text},
        {u"\u65FF1"_qs, DateKind::Text},
        {u"\u66001"_qs, DateKind::Text},
        {u"\uFFFD1"_qs, DateKind::Text},
        {u"\uFFFE1"_qs, DateKind::Text},
        {u"\uFFFF1"_qs, DateKind::Blob},
        {u"\u00E91"_qs, DateKind::Text},
        {u"\u00C91"_qs, DateKind::Text},
        {u"%"_qs, DateKind::Text},
        {u"_"_qs, DateKind::Text},
        {u"a%b"_qs, DateKind::Text},
        {QString(), DateKind::Text},
        {QString(), DateKind::Null},
    };
    const QList<std::pair<QString, bool>> plates{
        {u"P"_qs, false}, {u"p"_qs, false}, {u"京A12345"_qs, false}, {QString(), false}, {u"B"_qs, true}};
    for (const auto& [date, kind] : dates) {
        for (qsizetype p = 0; p <= plates.size(); ++p) {
            StoredRow row{u"e%1"_qs.arg(m_rows.size(), 3, 10, QLatin1Char('0')), date, {}, kind};
            if (p == plates.size()) {
                // The store cannot write a NULL plate.
                row.plateNull = kind != DateKind::ThroughStore;
            } else {
                row.plate = plates.at(p).first;
                row.plateBlob = plates.at(p).second && kind != DateKind::ThroughStore;
            }
            m_rowOfRoom.insert(row.room, m_rows.size());
            m_rows << row;
            insertRaw(row);
        }
    }
}

void TestStoreLikerange::addRandomRows(Random& random)
{
    for (int i = 0; i < RowCount; ++i) {
        Text date;
        const int shape = random.below(100);
        if (shape < 35 || m_dates.isEmpty()) {
            date = realisticDate(random);
        } else if (shape < 43) {
            date = realisticDate(random);
            date.resize(std::size_t(random.below(int(date.size()) + 1)));
            date += randomText(random, 3, 3, 3);
        } else if (shape < 58) {
            date = randomText(random, 6, 3, 3);
        } else if (shape < 68) {
            // Few characters, so that values share their prefixes in either case.
            for (int length = 1 + random.below(4); length > 0; --length) {
                date += random.pick(LetterEdges);
            }
        } else if (shape < 72) {
            date.clear();
        } else if (shape < 88) {
            date = nearValue(random, random.pick(m_dates));
        } else {
            date = caseMixed(random, random.pick(m_dates));
        }
        const int kindRoll = random.below(100);
        const DateKind kind = kindRoll < 70   ? DateKind::Text
                              : kindRoll < 82 ? DateKind::Blob
                              : kindRoll < 85 ? DateKind::Null
                                              : DateKind::ThroughStore;
        // Only the store writes a text holding a NUL; LIKE reads the text up to it.
        if (kind == DateKind::ThroughStore && random.chance(30)) {
            date.insert(std::size_t(random.below(int(date.size()) + 1)), 1, U'\0');
        }
        m_dates << date;

        Text plate;
        const int plateShape = random.below(100);
        if (plateShape < 40) {
            plate = U"京" + Text(1, U'A' + char32_t(random.below(26))) + randomText(random, 5, 0, 0);
        } else if (plateShape < 50 && !m_plates.isEmpty()) {
            plate = caseMixed(random, random.pick(m_plates));
        } else if (plateShape < 55) {
            plate.clear();
        } else {
            plate = randomText(random, 6, 5, 5);
        }
        m_plates << plate;

        StoredRow row{u"r%1"_qs.arg(i, 3, 10, QLatin1Char('0')), toQString(date), toQString(plate), kind};
        if (kind != DateKind::ThroughStore) {
            row.plateNull = random.chance(5);
            row.plateBlob = !row.plateNull && random.chance(5);
        }
        m_rowOfRoom.insert(row.room, m_rows.size());
        m_rows << row;
        insertRaw(row);
    }
}

QStringList TestStoreLikerange::storeRooms(const QString& datePattern, const QString& platePattern)
{
    QStringList rooms;
    for (const TicketRecord& ticket : dayQuery(*m_store, datePattern, platePattern)) {
        rooms << ticket.room;
    }
    std::sort(rooms.begin(), rooms.end());
    return rooms;
}

QStringList TestStoreLikerange::sqliteRooms(const QString& sql, const QString& datePattern,
                                            const QString& platePattern)
{
    QStringList rooms = m_raw->query(sql, {datePattern, platePattern});
    std::sort(rooms.begin(), rooms.end());
    return rooms;
}

QString TestStoreLikerange::rowList(const QStringList& some, const QStringList& others) const
{
    QStringList rows;
    for (const QString& room : some) {
        if (!others.contains(room)) {
            rows << m_rows.at(m_rowOfRoom.value(room)).describe();
        }
    }
    return rows.isEmpty() ? u"none"_qs : rows.join(u"; "_qs);
}

// SQLite 3.15's LIKE seeks the character after a "%" byte by byte when it is below 0x81, so a
// U+0080 there matches the byte 0x80 that ends many other characters ("%\u0080" matches
// "\u6600"). The store's own LIKE reads whole characters; for such patterns SQLite is no reference.
bool seeksU0080AfterPercent(const QString& pattern)
{
    bool afterPercent = false;
    for (const QChar c : pattern) {
        if (c == u'%') {
            afterPercent = true;
        } else if (c != u'_') {
            if (afterPercent && c.unicode() == 0x80) {
                return true;
            }
            afterPercent = false;
        }
    }
    return false;
}

QString TestStoreLikerange::check(const QString& datePattern, const QString& platePattern)
{
    if (seeksU0080AfterPercent(datePattern) || seeksU0080AfterPercent(platePattern)) {
        ++m_u0080Patterns;
        return {};
    }
    const QStringList found = storeRooms(datePattern, platePattern);
    const QStringList expected = sqliteRooms(ScanSql, datePattern, platePattern);
    const QStringList indexed = sqliteRooms(IndexedSql, datePattern, platePattern);
    const QString statement = statementName(datePattern, platePattern);
    ++m_statementUses[statement];
    if (!found.isEmpty()) {
        m_statementsWithRows << statement;
        if (!statement.startsWith(u"scan"_qs)) {
            m_blobRowsByIndex += int(std::count_if(found.cbegin(), found.cend(), [this](const QString& room) {
                return m_rows.at(m_rowOfRoom.value(room)).dateKind == DateKind::Blob;
            }));
        }
    }
    if (indexed != expected && m_indexedDisagreements++ < 3) {
        qInfo(
            "SQLite's indexed LIKE differs from its LIKE on every row for date pattern %s, plate pattern %s; "
            "only the scan found: %s; only the index found: %s",
            qPrintable(printable(datePattern)), qPrintable(printable(platePattern)),
            qPrintable(rowList(expected, indexed)), qPrintable(rowList(indexed, expected)));
    }
    if (found == expected) {
        return {};
    }
    const QString byIndex = indexed == found      ? u"agrees with the store"_qs
                            : indexed == expected ? u"agrees with the scan"_qs
                                                  : u"agrees with neither"_qs;
    return failure(u"the store, with its statement \"%1\","_qs.arg(statement), datePattern, platePattern,
                   found, expected) +
           u" SQLite's indexed LIKE %1."_qs.arg(byIndex);
}

QString TestStoreLikerange::failure(const QString& store, const QString& datePattern,
                                    const QString& platePattern, const QStringList& found,
                                    const QStringList& expected) const
{
    return u"seed %1, date pattern %2, plate pattern %3: %4 found %5 rows, SQLite's LIKE on every row %6. "
           u"Only the store found: %7. Only SQLite found: %8."_qs.arg(
               QString::number(m_seed), printable(datePattern), printable(platePattern), store,
               QString::number(found.size()), QString::number(expected.size()), rowList(found, expected),
               rowList(expected, found));
}

void TestStoreLikerange::edgeDatePatterns_data()
{
    QTest::addColumn<QString>("datePattern");
    for (const QString& pattern : edgeDatePatternList()) {
        QTest::newRow(qPrintable(printable(pattern))) << pattern;
    }
}

void TestStoreLikerange::edgeDatePatterns()
{
    QFETCH(QString, datePattern);
    const QString problem = check(datePattern, u"%"_qs);
    if (!problem.isEmpty()) {
        QFAIL(qPrintable(problem));
    }
}

void TestStoreLikerange::edgePlatePatterns_data()
{
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    for (const QString& date : edgePlateDates()) {
        for (const QString& plate : edgePlatePatternList()) {
            QTest::newRow(qPrintable(printable(date) + u" "_qs + printable(plate))) << date << plate;
        }
    }
}

void TestStoreLikerange::edgePlatePatterns()
{
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    const QString problem = check(datePattern, platePattern);
    if (!problem.isEmpty()) {
        QFAIL(qPrintable(problem));
    }
}

void TestStoreLikerange::randomDatePatterns()
{
    Random random(m_seed + 1);
    for (int i = 0; i < DatePatternCount; ++i) {
        const QString problem = check(toQString(datePattern(random, m_dates)), u"%"_qs);
        if (!problem.isEmpty()) {
            QFAIL(qPrintable(problem));
        }
    }
}

void TestStoreLikerange::randomPlatePatterns()
{
    Random random(m_seed + 2);
    for (int i = 0; i < PlatePatternCount; ++i) {
        const QString date = toQString(datePattern(random, m_dates));
        const QString problem = check(date, toQString(platePattern(random, m_plates)));
        if (!problem.isEmpty()) {
            QFAIL(qPrintable(problem));
        }
    }
}

// A run in which some statement never found a row would have proved little about it.
void TestStoreLikerange::everyStatementFoundRows()
{
    for (auto use = m_statementUses.cbegin(); use != m_statementUses.cend(); ++use) {
        qInfo("%s: %d patterns", qPrintable(use.key()), use.value());
    }
    qInfo("BLOB dates found through the index: %d", m_blobRowsByIndex);
    qInfo("patterns with a U+0080 after a \"%%\", not compared: %d", m_u0080Patterns);
    qInfo("patterns for which SQLite's indexed LIKE missed or added rows: %d", m_indexedDisagreements);
    QCOMPARE(m_statementUses.size(), 6);
    QCOMPARE(m_statementsWithRows.size(), 6);
    QVERIFY(m_blobRowsByIndex > 0);
}

// PostgreSQL keeps no NUL in a text, and its LIKE reads U+FFFD, U+FFFE and U+FFFF as three
// characters where SQLite's reads one. SQLite 3.15's LIKE also seeks a U+0080 after "%" as the byte
// 0x80, which ends many other characters, so that "%\u0080" matches "\u6600". Patterns with those
// characters are left out, as are texts with a NUL.
bool comparableOnPostgres(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() == 0 || c.unicode() == 0x80 || c.unicode() >= 0xFFFD;
    });
}

// The other store translates the patterns in its own way; on the same rows it must find the same.
void TestStoreLikerange::postgresStoreMatchesSqlite()
{
    const QString missing = PgTestDatabase::missingServer();
    if (!missing.isEmpty()) {
        QSKIP(qPrintable(missing));
    }
    PgTestDatabase database;
    database.recreateTicketTable();
    QSet<QString> held;
    std::string values;
    for (const StoredRow& row : std::as_const(m_rows)) {
        if (row.date.contains(QChar(0)) || row.plate.contains(QChar(0))) {
            continue;
        }
        held << row.room;
        const auto value = [&database](const QString& text, bool isNull) {
            return isNull ? std::string("NULL") : database.quoted(text);
        };
        values += (values.empty() ? "(" : ", (") + database.quoted(row.room) + ", " +
                  value(row.plate, row.plateNull) + ", 'x', " +
                  value(row.date, row.dateKind == DateKind::Null) + ", '12:00:00')";
    }
    database.exec("INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间) VALUES " + values);
    PostgresStore store(database.config());

    QList<std::pair<QString, QString>> patterns;
    for (const QString& date : edgeDatePatternList()) {
        patterns.append({date, u"%"_qs});
    }
    for (const QString& date : edgePlateDates()) {
        for (const QString& plate : edgePlatePatternList()) {
            patterns.append({date, plate});
        }
    }
    Random random(m_seed + 3);
    while (patterns.size() < PostgresPatternCount) {
        const QString date = toQString(datePattern(random, m_dates));
        patterns.append({date, random.chance(70) ? u"%"_qs : toQString(platePattern(random, m_plates))});
    }
    int compared = 0;
    for (const auto& [date, plate] : std::as_const(patterns)) {
        if (!comparableOnPostgres(date) || !comparableOnPostgres(plate)) {
            continue;
        }
        ++compared;
        QStringList found;
        for (const TicketRecord& ticket : dayQuery(store, date, plate)) {
            found << ticket.room;
        }
        std::sort(found.begin(), found.end());
        QStringList expected = sqliteRooms(ScanSql, date, plate);
        expected.removeIf([&held](const QString& room) { return !held.contains(room); });
        if (found != expected) {
            QFAIL(qPrintable(failure(u"the PostgreSQL store"_qs, date, plate, found, expected)));
        }
    }
    qInfo("%d patterns compared on %lld rows", compared, qlonglong(held.size()));
}

QTEST_GUILESS_MAIN(TestStoreLikerange)
#include "tst_store_likerange.moc"
