// Behaviour every ticket store backend shares. Each case runs once per backend in storeBackends().

#include "core/Error.h"
#include "store/TicketStoreFactory.h"
#include "support/BackendFixture.h"
#include "support/ErrorOf.h"
#include "support/PgTestDatabase.h"
#include "support/StoreShortcuts.h"
#include "support/TicketTexts.h"

#include <QTest>

#include <algorithm>

namespace {
// Builds a ticket from a five-entry test row. The order is positional: entry 1 is the plate, entry
// 3 the date and entry 4 the time. QStringList::at() does not check its index in a release build,
// so a row needs all five entries, with an empty string for a blank field.
TicketRecord ticketFromFields(const QStringList& fields)
{
    return TicketRecord{fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4)};
}

// The plates that streamTickets() hands over, in its order, with their row ids.
std::pair<QStringList, QList<qint64>> streamed(TicketStore& store, const QString& datePattern,
                                               const QString& platePattern)
{
    std::pair<QStringList, QList<qint64>> result;
    // The callback runs once per row handed over, so both lists grow in step and entry n of each
    // belongs to the same ticket.
    store.streamTickets(datePattern, platePattern, [&](const TicketRowView& row) {
        // Column 1 is the plate, the same position as in ticketFromFields(). fromUtf8() makes a
        // string of its own, so the result does not depend on the row view after the callback
        // returns.
        result.first << QString::fromUtf8(row.columns[1]);
        result.second << row.rowId;
    });
    return result;
}

// The streamed rows are the day query's rows, ids included, in the same order.
void compareStreamWithDayQuery(TicketStore& store, const QString& datePattern, const QString& platePattern)
{
    // Both reads run back to back with no write between them, so a difference comes from the two
    // query paths and not from changed data.
    const DayRows rows = store.dayRows(datePattern, platePattern);
    const auto [streamedPlates, streamedIds] = streamed(store, datePattern, platePattern);
    // A failing QCOMPARE returns only from this helper. The test is marked failed, but its caller
    // carries on with its own comparisons.
    QCOMPARE(streamedPlates, plates(rows.tickets));
    QCOMPARE(streamedIds, rows.rowIds);
}

} // namespace

// Each test slot is paired with a _data slot that fills its table, and Qt Test runs the test once
// per row. The first column names the backend, from which the test builds its own StoreFixture;
// the expected results hold only if that fixture starts without tickets. Reads go through
// dayQuery(), dayRows() or streamTickets(), and some tests open a second store to see what another
// connection sees.
class TestStoreCases : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void likePatterns_data();
    void likePatterns();
    void datePrefixEdges_data();
    void datePrefixEdges();
    void dayRowsComeInIssueOrder_data();
    void dayRowsComeInIssueOrder();
    void appendedTicketIsFoundRightAway_data();
    void appendedTicketIsFoundRightAway();
    void stagedTicket_data();
    void stagedTicket();
    void reprintRecords_data();
    void reprintRecords();
    void reprintOfMissingTicket_data();
    void reprintOfMissingTicket();
    void databaseWithoutReprintTable_data();
    void databaseWithoutReprintTable();
};

// Qt Test calls this before each data row, so a skip here drops only that row, and the other
// backends still run. The check relies on the row tags starting with the backend name and a colon.
void TestStoreCases::init()
{
    // The PostgreSQL rows need the server of scripts/services/postgres.sh.
    if (QString::fromUtf8(QTest::currentDataTag()).startsWith(QStringLiteral("postgresql:"))) {
        // An empty answer means the server can be used; any other text becomes the reason shown
        // for the skip.
        const QString missing = PgTestDatabase::missingServer();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable(missing));
        }
    }
}

void TestStoreCases::roundTrip_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("fields");

    // The leading quote would close a string literal, the semicolon would end the statement and
    // the two dashes would comment out the rest. A store that pasted texts into its SQL would thus
    // lose the table, which the second half of roundTrip() would notice.
    const QString injection = QStringLiteral("'; DROP TABLE xiaoshou; --");
    addCase(QStringLiteral("Chinese text"),
            QStringList{u"八二〇一"_qs, u"京A·12345"_qs, u"张三丰"_qs, u"2026-12-01"_qs, u"09:15:30"_qs});
    addCase(QStringLiteral("quotes"), QStringList{u"O'Brien's"_qs, u"\"AB\"123'"_qs, u"a \"quoted\" name"_qs,
                                                  u"2026-12-01"_qs, u"10:00:00"_qs});
    addCase(QStringLiteral("SQL in every field"),
            QStringList{injection, injection, injection, injection, injection});
    addCase(QStringLiteral("empty room and attendant"),
            QStringList{QString(), u"沪B00001"_qs, QString(), u"2026-12-01"_qs, u"23:59:59"_qs});
    // The percent sign, underscore and backslash have a meaning in a LIKE pattern but none in a
    // stored value, so they must come back unchanged. The first field is two backslashes once C++
    // has read the literal.
    addCase(QStringLiteral("wildcards and backslashes"),
            QStringList{u"\\\\"_qs, u"A%_1"_qs, u"100%"_qs, u"2026-12-01"_qs, u"00:00:00"_qs});
    // The first field is an e followed by a separate combining accent. It must stay two code
    // points: a store that normalised text would return a single one and fail the comparison.
    addCase(
        QStringLiteral("emoji and combining marks"),
        QStringList{u"e\u0301"_qs, u"粤B😀1"_qs, u"👩‍👩‍👧"_qs, u"2026-12-01"_qs, u"07:07:07"_qs});
    // U+0080 and U+07FF are the first and last two-byte characters, U+0800 the first three-byte
    // one, and U+10000 and U+10FFFF the first and last of four bytes. U+D7FF and U+E000 lie on
    // either side of the surrogate range. U+FEFF stands inside the text, where it must not be
    // dropped as a byte order mark.
    addCase(QStringLiteral("every UTF-8 length at its edges"),
            QStringList{u"\u0080\u07FF"_qs, u"\u0800\u0FFF\u1000\uCFFF\uD7FF"_qs,
                        u"\uE000\uEFFF\uF000\uFDD0\uFFFD"_qs, u"2026-12-01"_qs,
                        u"\U00010000a\uFEFFb\U0010FFFF"_qs});
}

void TestStoreCases::roundTrip()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, fields);
    StoreFixture fixture(backend);
    const TicketRecord stored = ticketFromFields(fields);

    appendTicket(fixture.store(), stored);

    QCOMPARE(describe(dayQuery(fixture.store(), u"%"_qs, u"%"_qs)), describe({stored}));
    // Text that looks like SQL is data: the table is still there and still takes tickets.
    fixture.store().openTicketTable();
    // This ticket has a plain plate and a date of its own. The count of two below shows that it
    // was stored and that the first one survived.
    appendTicket(fixture.store(), ticket(u"AB123"_qs, u"2026-12-02"_qs));
    QCOMPARE(dayQuery(fixture.store(), u"%"_qs, u"%"_qs).size(), 2);
}

void TestStoreCases::likePatterns_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    QTest::addColumn<QStringList>("expectedPlates");

    // These are the plates that likePatterns() stores, so a change to one list needs the same
    // change in the other. Their order here does not matter, because the test sorts both sides
    // before comparing.
    const QStringList all{u"AB123"_qs, u"ab999"_qs, u"京A12345"_qs, u"沪C00001"_qs, u"ÄX1"_qs, u"NODATE"_qs};
    addCase(u"exact date"_qs, u"2026-12-01"_qs, u"%"_qs, QStringList{u"AB123"_qs, u"ab999"_qs});
    addCase(u"exact date, other day"_qs, u"2026-12-15"_qs, u"%"_qs, QStringList{u"京A12345"_qs});
    addCase(u"month prefix"_qs, u"2026-12%"_qs, u"%"_qs,
            QStringList{u"AB123"_qs, u"ab999"_qs, u"京A12345"_qs});
    addCase(u"everything"_qs, u"%"_qs, u"%"_qs, all);
    addCase(u"leading wildcard"_qs, u"%-01"_qs, u"%"_qs, QStringList{u"AB123"_qs, u"ab999"_qs});
    addCase(u"underscore for a day digit"_qs, u"2026-12-0_"_qs, u"%"_qs,
            QStringList{u"AB123"_qs, u"ab999"_qs});
    // The underscore stands for the second month digit, so 2026-12 and 2026-11 both match, while
    // ÄX1 of 2027-01-05 and the ticket without a date do not.
    addCase(u"underscore for a month digit"_qs, u"2026-1_-%"_qs, u"%"_qs,
            QStringList{u"AB123"_qs, u"ab999"_qs, u"京A12345"_qs, u"沪C00001"_qs});
    addCase(u"underscore in plate"_qs, u"%"_qs, u"A_123"_qs, QStringList{u"AB123"_qs});
    addCase(u"underscore is one Chinese character"_qs, u"%"_qs, u"_A12345"_qs, QStringList{u"京A12345"_qs});
    // The stored plate has seven characters and this pattern asks for eight. It would match only
    // if the Chinese character counted as more than one.
    addCase(u"underscore is exactly one character"_qs, u"%"_qs, u"__A12345"_qs, QStringList{});
    addCase(u"plate prefix ignores ASCII case"_qs, u"%"_qs, u"ab%"_qs, QStringList{u"AB123"_qs, u"ab999"_qs});
    addCase(u"exact plate ignores ASCII case"_qs, u"%"_qs, u"ab123"_qs, QStringList{u"AB123"_qs});
    addCase(u"non-ASCII letters keep their case"_qs, u"%"_qs, u"äx1"_qs, QStringList{});
    // Only the x is folded to X here; the Ä already equals the stored letter. The row before
    // differs just in its lower-case ä, and that is enough to find nothing.
    addCase(u"non-ASCII letter as stored, ASCII folded"_qs, u"%"_qs, u"Äx1"_qs, QStringList{u"ÄX1"_qs});
    // The ticket without a date must be stored as empty text and not as SQL NULL. A NULL matches
    // no LIKE pattern, so it would be missing here and from the rows that use a lone percent sign
    // for the date.
    addCase(u"empty date pattern matches only empty dates"_qs, QString(), u"%"_qs, QStringList{u"NODATE"_qs});
    addCase(u"empty plate pattern matches no plate"_qs, u"%"_qs, QString(), QStringList{});
    addCase(u"one-digit month"_qs, u"2026-1-01"_qs, u"%"_qs, QStringList{});
    addCase(u"one-digit month prefix"_qs, u"2026-1-%"_qs, u"%"_qs, QStringList{});
    addCase(u"date without wildcard is not a prefix"_qs, u"2026-12"_qs, u"%"_qs, QStringList{});
    addCase(u"date and plate"_qs, u"2026-12-01"_qs, u"AB%"_qs, QStringList{u"AB123"_qs, u"ab999"_qs});
    addCase(u"plate of another day"_qs, u"2026-12-15"_qs, u"ab%"_qs, QStringList{});
}

void TestStoreCases::likePatterns()
{
    QFETCH(QString, backend);
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    QFETCH(QStringList, expectedPlates);
    StoreFixture fixture(backend);
    for (const TicketRecord& t :
         {ticket(u"AB123"_qs, u"2026-12-01"_qs), ticket(u"ab999"_qs, u"2026-12-01"_qs),
          ticket(u"京A12345"_qs, u"2026-12-15"_qs), ticket(u"沪C00001"_qs, u"2026-11-30"_qs),
          ticket(u"ÄX1"_qs, u"2027-01-05"_qs), ticket(u"NODATE"_qs, QString())}) {
        appendTicket(fixture.store(), t);
    }

    // The result keeps its duplicates, so a ticket returned twice fails the comparison as surely
    // as a missing one.
    QStringList found = plates(dayQuery(fixture.store(), datePattern, platePattern));
    compareStreamWithDayQuery(fixture.store(), datePattern, platePattern);

    // Only the set of matches counts here, so both sides are sorted the same way. The order of
    // rows is the subject of dayRowsComeInIssueOrder().
    std::sort(found.begin(), found.end());
    std::sort(expectedPlates.begin(), expectedPlates.end());
    QCOMPARE(found, expectedPlates);
}

namespace {
// Dates just inside and just outside the prefixes of datePrefixEdges(): the characters next to
// the ASCII letters, both cases, Chinese, and the empty date.
const QStringList PrefixEdgeAb{u"abz"_qs,  u"abZ-9"_qs, u"ab{"_qs, u"ab["_qs,
                               u"AB@1"_qs, u"ab`"_qs,   u"ab_x"_qs};
const QStringList PrefixEdgeMonth{u"2026-12-01"_qs, u"2026-12-1"_qs, u"2026-12"_qs};
const QStringList PrefixEdgeChinese{u"日期2026"_qs, u"日本"_qs, u"日"_qs};
// Objects in one source file are initialised from top to bottom, so this sum has to stay below the
// three lists it adds up.
const QStringList PrefixEdgeDates =
    PrefixEdgeAb + PrefixEdgeMonth + PrefixEdgeChinese + QStringList{QString()};
} // namespace

void TestStoreCases::datePrefixEdges_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QStringList>("expectedDates");

    // Case folding brings in "abZ-9" beside "abz". The character after z is {, so "ab{" is the
    // nearest date that must stay out, for instance if a store searches the prefix as a range.
    addCase(u"prefix ending in z"_qs, u"abz%"_qs, QStringList{u"abz"_qs, u"abZ-9"_qs});
    addCase(u"prefix ending in Z"_qs, u"ABZ%"_qs, QStringList{u"abz"_qs, u"abZ-9"_qs});
    addCase(u"prefix ending in the character after z"_qs, u"ab{%"_qs, QStringList{u"ab{"_qs});
    // In ASCII, [ comes after Z but before a. It therefore sorts above the letters when they are
    // compared in upper case and below them in lower case, and a range over the prefix has to
    // agree with the pattern either way.
    addCase(u"prefix ending in the character after Z"_qs, u"AB[%"_qs, QStringList{u"ab["_qs});
    addCase(u"prefix ending in the character before A"_qs, u"ab@%"_qs, QStringList{u"AB@1"_qs});
    addCase(u"prefix ending in the character before a"_qs, u"AB`%"_qs, QStringList{u"ab`"_qs});
    addCase(u"upper-case prefix"_qs, u"AB%"_qs, PrefixEdgeAb);
    // Without a percent sign the whole date must match, so "abz" is found by case folding and
    // "abZ-9" is too long.
    addCase(u"upper-case text without wildcard"_qs, u"abZ"_qs, QStringList{u"abz"_qs});
    // The pattern is exactly three characters long. That leaves out "abZ-9", "AB@1" and "ab_x",
    // although all of them begin with ab.
    addCase(u"underscore right after the prefix"_qs, u"ab_"_qs,
            QStringList{u"abz"_qs, u"ab{"_qs, u"ab["_qs, u"ab`"_qs});
    addCase(u"underscore between literals"_qs, u"ab_x"_qs, QStringList{u"ab_x"_qs});
    // The underscore demands at least one character after 2026-12, so the bare "2026-12" drops out
    // while both longer dates stay.
    addCase(u"underscore and percent after the prefix"_qs, u"2026-12_%"_qs,
            QStringList{u"2026-12-01"_qs, u"2026-12-1"_qs});
    addCase(u"underscore as the last character"_qs, u"2026-12-_"_qs, QStringList{u"2026-12-1"_qs});
    addCase(u"two percents after the prefix"_qs, u"2026-12%%"_qs, PrefixEdgeMonth);
    addCase(u"Chinese prefix"_qs, u"日%"_qs, PrefixEdgeChinese);
    addCase(u"Chinese prefix of two characters"_qs, u"日本%"_qs, QStringList{u"日本"_qs});
    // Two characters are required: "日" is too short and "日期2026" too long.
    addCase(u"Chinese prefix and underscore"_qs, u"日_"_qs, QStringList{u"日本"_qs});
    addCase(u"only an underscore"_qs, u"_"_qs, QStringList{u"日"_qs});
    addCase(u"only a percent"_qs, u"%"_qs, PrefixEdgeDates);
    addCase(u"only percents"_qs, u"%%"_qs, PrefixEdgeDates);
    addCase(u"empty pattern"_qs, QString(), QStringList{QString()});
}

void TestStoreCases::datePrefixEdges()
{
    QFETCH(QString, backend);
    QFETCH(QString, datePattern);
    QFETCH(QStringList, expectedDates);
    StoreFixture fixture(backend);
    for (const QString& date : PrefixEdgeDates) {
        // All tickets share one plate, so the date alone tells them apart and the test collects
        // dates instead of plates.
        appendTicket(fixture.store(), ticket(u"AB123"_qs, date));
    }

    QStringList found;
    for (const TicketRecord& t : dayQuery(fixture.store(), datePattern, u"%"_qs)) {
        found << t.date;
    }
    compareStreamWithDayQuery(fixture.store(), datePattern, u"%"_qs);

    std::sort(found.begin(), found.end());
    std::sort(expectedDates.begin(), expectedDates.end());
    QCOMPARE(found, expectedDates);
}

void TestStoreCases::dayRowsComeInIssueOrder_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    QTest::addColumn<QStringList>("expectedPlates");
    addCase(u"interleaved days"_qs, u"2026-12-01"_qs, u"%"_qs,
            QStringList{u"Z9"_qs, u"A1"_qs, u"M5"_qs, u"K7"_qs});
    // The date index holds the later day's ticket after the earlier day's: issue order is not date order.
    addCase(u"a month by its index"_qs, u"2026-12%"_qs, u"%"_qs,
            QStringList{u"Z9"_qs, u"A1"_qs, u"M5"_qs, u"C3"_qs, u"K7"_qs});
    addCase(u"a month and a plate"_qs, u"2026-12%"_qs, u"_3"_qs, QStringList{u"C3"_qs});
    // Sorting by date would put B2 of 2026-11-30 first and C3 of 2026-12-02 last. Issue order
    // keeps them third and fifth, where they were appended.
    addCase(u"every date"_qs, u"%"_qs, u"%"_qs,
            QStringList{u"Z9"_qs, u"A1"_qs, u"B2"_qs, u"M5"_qs, u"C3"_qs, u"K7"_qs});
}

void TestStoreCases::dayRowsComeInIssueOrder()
{
    QFETCH(QString, backend);
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    QFETCH(QStringList, expectedPlates);
    StoreFixture fixture(backend);
    const QString day = u"2026-12-01"_qs;
    // Plates out of sort order and other days between, before and after the day in date order.
    appendTicket(fixture.store(), ticket(u"Z9"_qs, day, u"08:00:00"_qs));
    appendTicket(fixture.store(), ticket(u"A1"_qs, day, u"08:30:00"_qs));
    appendTicket(fixture.store(), ticket(u"B2"_qs, u"2026-11-30"_qs));
    appendTicket(fixture.store(), ticket(u"M5"_qs, day, u"09:00:00"_qs));
    appendTicket(fixture.store(), ticket(u"C3"_qs, u"2026-12-02"_qs));
    appendTicket(fixture.store(), ticket(u"K7"_qs, day, u"09:30:00"_qs));

    QCOMPARE(plates(dayQuery(fixture.store(), datePattern, platePattern)), expectedPlates);
    // The stream is compared with the expected plates directly, so it has to keep issue order by
    // itself and not merely agree with the day query.
    QCOMPARE(streamed(fixture.store(), datePattern, platePattern).first, expectedPlates);
}

void TestStoreCases::appendedTicketIsFoundRightAway_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("bySecondConnection");
    addCase(u"same connection"_qs, false);
    addCase(u"another connection"_qs, true);
}

void TestStoreCases::appendedTicketIsFoundRightAway()
{
    QFETCH(QString, backend);
    QFETCH(bool, bySecondConnection);
    StoreFixture fixture(backend);
    // The second store is opened in both cases, so the two rows differ only in which connection
    // reads.
    const auto second = fixture.secondStore();
    TicketStore& reader = bySecondConnection ? *second : fixture.store();
    const TicketRecord issued{u"1208"_qs, u"京N8X123"_qs, u"李四"_qs, u"2026-12-24"_qs, u"18:05:09"_qs};
    // The reader queries the day before the ticket exists. If it kept that empty answer or an old
    // snapshot, the queries after the append would fail.
    QVERIFY(dayQuery(reader, issued.date, u"%"_qs).isEmpty());

    appendTicket(fixture.store(), issued);

    QCOMPARE(describe(dayQuery(reader, issued.date, u"%"_qs)), describe({issued}));
    // The plate contains neither a percent sign nor an underscore, so it can serve as a pattern
    // that matches only itself.
    QCOMPARE(describe(dayQuery(reader, issued.date, issued.plate)), describe({issued}));
}

void TestStoreCases::stagedTicket_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("commit");
    addCase(u"destroyed uncommitted"_qs, false);
    addCase(u"committed"_qs, true);
}

void TestStoreCases::stagedTicket()
{
    QFETCH(QString, backend);
    QFETCH(bool, commit);
    StoreFixture fixture(backend);
    const auto other = fixture.secondStore();
    const TicketRecord staged = ticket(u"AB123"_qs, u"2026-12-01"_qs);
    {
        // The inner block limits the lifetime of the pending ticket. Leaving it without a commit
        // rolls the ticket back, so the checks below see the final state in both cases.
        const auto pending = fixture.store().stageTicket(staged);
        // Until it commits, nobody else sees the ticket.
        QVERIFY(dayQuery(*other, u"%"_qs, u"%"_qs).isEmpty());
        if (commit) {
            pending->commit();
        }
    }
    const QStringList afterStaging = commit ? describe({staged}) : QStringList();
    QCOMPARE(describe(dayQuery(fixture.store(), u"%"_qs, u"%"_qs)), afterStaging);
    QCOMPARE(describe(dayQuery(*other, u"%"_qs, u"%"_qs)), afterStaging);

    // The transaction is over either way: the next ticket stores normally.
    const TicketRecord next = ticket(u"CD456"_qs, u"2026-12-01"_qs);
    appendTicket(fixture.store(), next);
    // The plate pattern leaves out AB123, which is stored only in the committed case, so one
    // expectation fits both rows.
    QCOMPARE(describe(dayQuery(*other, u"%"_qs, u"CD%"_qs)), describe({next}));
}

// The main function needs no GUI application. Test functions may still be defined below it,
// because the class above already declares their slots, and that declaration is what the moc file
// included next relies on.
QTEST_GUILESS_MAIN(TestStoreCases)
#include "tst_store_cases.moc"

void TestStoreCases::reprintRecords_data()
{
    QTest::addColumn<QString>("backend");
    addCase(u"records"_qs);
}

void TestStoreCases::reprintRecords()
{
    QFETCH(QString, backend);
    StoreFixture fixture(backend);
    const auto other = fixture.secondStore();
    const TicketRecord lost{u"1208"_qs, u"京N8X123"_qs, u"李四"_qs, u"2026-12-24"_qs, u"18:05:09"_qs};
    appendTicket(fixture.store(), ticket(u"AB123"_qs, lost.date));
    appendTicket(fixture.store(), lost);
    appendTicket(fixture.store(), ticket(u"CD456"_qs, lost.date));
    // The wanted ticket was stored between two others of the same day, so the plate is needed to
    // pick its id. value(0) gives 0 for an empty list instead of reading past its end.
    const qint64 lostId = fixture.store().dayRows(lost.date, lost.plate).rowIds.value(0);
    QVERIFY(other->reprintCounts().isEmpty());

    // Declared outside the block because the staged reprint is gone by the time removeReprint()
    // needs the id of its record.
    qint64 firstRecord = 0;
    {
        StagedReprint staged = fixture.store().stageReprint(lostId, u"2026-12-25"_qs, u"09:00:00"_qs);
        // The copy is made of the stored texts.
        QCOMPARE(describe({staged.ticket}), describe({lost}));
        // Until it commits, nobody else sees the record.
        QVERIFY(other->reprintCounts().isEmpty());
        staged.record->commit();
        firstRecord = staged.record->rowId();
    }
    QCOMPARE(other->reprintCounts(), (QHash<qint64, int>{{lostId, 1}}));
    {
        // Destroyed uncommitted: rolled back.
        StagedReprint dropped = fixture.store().stageReprint(lostId, u"2026-12-25"_qs, u"09:01:00"_qs);
    }
    // The temporary returned by stageReprint() lives until the end of the full statement, so the
    // commit runs before it is destroyed. The count then reads 2 and not 3, as the reprint dropped
    // before it left no record.
    fixture.store().stageReprint(lostId, u"2026-12-25"_qs, u"09:02:00"_qs).record->commit();
    QCOMPARE(other->reprintCounts(), (QHash<qint64, int>{{lostId, 2}}));

    // The argument is the id of the reprint record, not of the ticket. One of the two committed
    // records goes, and the ticket keeps a count of 1.
    fixture.store().removeReprint(firstRecord);
    QCOMPARE(other->reprintCounts(), (QHash<qint64, int>{{lostId, 1}}));
    // A reprint is no ticket.
    QCOMPARE(dayQuery(*other, lost.date, u"%"_qs).size(), 3);
}

void TestStoreCases::reprintOfMissingTicket_data()
{
    QTest::addColumn<QString>("backend");
    addCase(u"missing"_qs);
}

void TestStoreCases::reprintOfMissingTicket()
{
    QFETCH(QString, backend);
    StoreFixture fixture(backend);
    appendTicket(fixture.store(), ticket(u"AB123"_qs, u"2026-12-01"_qs));
    const qint64 id = fixture.store().dayRows(u"%"_qs, u"%"_qs).rowIds.value(0);
    // The id was valid when it was read and is now stale, as it would be if someone deleted the
    // ticket between listing and reprinting it.
    fixture.store().removeTicket(id);

    QCOMPARE(errorOf([&] { fixture.store().stageReprint(id, u"2026-12-02"_qs, u"10:00:00"_qs); }),
             u"The ticket is no longer in the database"_qs);
    QVERIFY(fixture.store().reprintCounts().isEmpty());
    // The failed reprint left no transaction open.
    appendTicket(fixture.store(), ticket(u"CD456"_qs, u"2026-12-01"_qs));
    // A separate connection does the counting, so the new ticket must really be committed. The
    // result is one because AB123 was removed.
    QCOMPARE(dayQuery(*fixture.secondStore(), u"%"_qs, u"%"_qs).size(), 1);
}

void TestStoreCases::databaseWithoutReprintTable_data()
{
    QTest::addColumn<QString>("backend");
    addCase(u"made before reprints"_qs);
}

void TestStoreCases::databaseWithoutReprintTable()
{
    QFETCH(QString, backend);
    StoreFixture fixture(backend);
    appendTicket(fixture.store(), ticket(u"AB123"_qs, u"2026-12-01"_qs));
    appendTicket(fixture.store(), ticket(u"CD456"_qs, u"2026-12-01"_qs));
    // A database made before there were reprints.
    fixture.dropReprintTable();
    // This store is opened after the table was dropped, so it meets the database without it from
    // the start.
    const auto other = fixture.secondStore();

    QVERIFY(other->reprintCounts().isEmpty());
    QCOMPARE(streamed(*other, u"%"_qs, u"%"_qs).first, (QStringList{u"AB123"_qs, u"CD456"_qs}));

    // The first reprint brings the table.
    const qint64 id = other->dayRows(u"%"_qs, u"CD%"_qs).rowIds.value(0);
    other->stageReprint(id, u"2026-12-02"_qs, u"10:00:00"_qs).record->commit();
    // The count is read through the fixture's own store, which was already in use before the table
    // was dropped, so it too has to cope with the table coming back.
    QCOMPARE(fixture.store().reprintCounts(), (QHash<qint64, int>{{id, 1}}));
}
