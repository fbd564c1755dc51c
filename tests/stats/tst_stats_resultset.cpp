// The statistics window's result set over each store backend: its rows walked as the window
// walks them, and the closed dataset's error.

#include "stats/TicketResultSet.h"
#include "support/BackendFixture.h"
#include "support/ErrorOf.h"
#include "support/StoreShortcuts.h"
#include "support/TicketTexts.h"

#include <QTest>

namespace {
// The text begins with the name the tests give to their TicketResultSet, so the two must change
// together.
const QString ClosedError = QStringLiteral("ADOQuery1: Cannot perform this operation on a closed dataset");
} // namespace

// The data functions name no backend in their cases, though it is the first column: addCase takes
// the case's name and then the values of the remaining columns in order.
class TestStatsResultSet : public QObject
{
    Q_OBJECT

private slots:
    void resultSetClosedError_data();
    void resultSetClosedError();
    void resultSetWalk_data();
    void resultSetWalk();
};

void TestStatsResultSet::resultSetClosedError_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("operation");
    // Three states times five operations make 15 combinations, named like "closed, eof".
    for (const QString& state : {u"never opened"_qs, u"closed"_qs, u"query failed"_qs}) {
        for (const QString& operation :
             {u"recordCount"_qs, u"first"_qs, u"next"_qs, u"eof"_qs, u"fieldText"_qs}) {
            addCase(state + u", "_qs + operation, state, operation);
        }
    }
}

// Brings the result set into one of the closed states, then runs one operation and expects the
// same error whichever it was.
void TestStatsResultSet::resultSetClosedError()
{
    QFETCH(QString, backend);
    QFETCH(QString, state);
    QFETCH(QString, operation);
    StoreFixture fixture(backend);
    appendTicket(fixture.store(), ticket(u"AB123"_qs, u"2026-12-01"_qs));
    TicketResultSet resultSet(u"ADOQuery1"_qs);
    // Both "closed" and "query failed" start from a successful query with one row, so the later
    // step has rows to drop.
    if (state != u"never opened"_qs) {
        resultSet.openDayQuery(fixture.store(), u"%"_qs, u"%"_qs);
        QCOMPARE(resultSet.recordCount(), 1);
    }
    if (state == u"closed"_qs) {
        resultSet.close();
    }
    if (state == u"query failed"_qs) {
        const auto unreachable = fixture.unreachableStore();
        const QString failure = errorOf([&] { resultSet.openDayQuery(*unreachable, u"%"_qs, u"%"_qs); });
        QVERIFY(!failure.isEmpty());
        // The failing query must report its own cause. The closed error belongs to the operations
        // that come after it.
        QVERIFY(failure != ClosedError);
        // rowCount answers 0 on a closed set, where recordCount raises the error.
        QCOMPARE(resultSet.rowCount(), 0);
    }

    QVERIFY(!resultSet.isOpen());
    const QString error = errorOf([&] {
        if (operation == u"recordCount"_qs) {
            resultSet.recordCount();
        } else if (operation == u"first"_qs) {
            resultSet.rows().first();
        } else if (operation == u"next"_qs) {
            resultSet.rows().next();
        } else if (operation == u"eof"_qs) {
            resultSet.rows().eof();
        } else {
            // The last branch takes any name not matched above, so a new operation in the table
            // needs its own branch here.
            resultSet.rows().fieldText(u"车牌号"_qs);
        }
    });
    QCOMPARE(error, ClosedError);
}

// The expected count also says how many tickets of the day the walk must yield, counted from the
// first.
void TestStatsResultSet::resultSetWalk_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<int>("expectedCount");
    addCase(u"three tickets"_qs, u"2026-12-01"_qs, 3);
    addCase(u"no tickets"_qs, u"1999-01-01"_qs, 0);
}

void TestStatsResultSet::resultSetWalk()
{
    QFETCH(QString, backend);
    QFETCH(QString, datePattern);
    QFETCH(int, expectedCount);
    StoreFixture fixture(backend);
    // The records stand in order of time, and two of them have an empty room or waiter, which must
    // come back as empty text.
    const QList<TicketRecord> day{
        TicketRecord{u"101"_qs, u"京A11111"_qs, u"王五"_qs, u"2026-12-01"_qs, u"08:00:01"_qs},
        TicketRecord{u""_qs, u"沪B22222"_qs, u"赵六"_qs, u"2026-12-01"_qs, u"12:30:00"_qs},
        TicketRecord{u"303"_qs, u"粤C33333"_qs, u""_qs, u"2026-12-01"_qs, u"23:59:59"_qs},
    };
    // A ticket of another day is stored first; it would lead the walk if the date were not
    // applied.
    appendTicket(fixture.store(), ticket(u"OTHER"_qs, u"2026-12-02"_qs));
    for (const TicketRecord& t : day) {
        appendTicket(fixture.store(), t);
    }
    TicketResultSet resultSet(u"ADOQuery1"_qs);

    resultSet.openDayQuery(fixture.store(), datePattern, u"%"_qs);

    QCOMPARE(resultSet.recordCount(), expectedCount);
    TicketRows rows = resultSet.rows();
    QList<TicketRecord> walked;
    // first() comes before the first eof(). With no rows eof() is true at once and no field is
    // read.
    for (rows.first(); !rows.eof(); rows.next()) {
        walked << TicketRecord{rows.fieldText(u"房间号"_qs), rows.fieldText(u"车牌号"_qs),
                               rows.fieldText(u"服务员"_qs), rows.fieldText(u"日期"_qs),
                               rows.fieldText(u"时间"_qs)};
    }
    // For an expected count of 0, mid(0, 0) is an empty list, so the same line serves both cases.
    QCOMPARE(describe(walked), describe(day.mid(0, expectedCount)));
    // Walking past the last row stays there.
    rows.next();
    QVERIFY(rows.eof());
}

QTEST_MAIN(TestStatsResultSet)
#include "tst_stats_resultset.moc"
