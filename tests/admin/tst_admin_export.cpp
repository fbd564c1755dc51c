// `ctprint-admin export`, run as the real program and read back by Python's csv module.

#include "AdminFixture.h"
#include "support/PrivateSettings.h"
#include "support/StoreShortcuts.h"

#include "support/CsvReadBack.h"
#include "support/FileBytes.h"
#include "support/KeyedSqlite.h"
#include "support/SmallFilesystem.h"
#include "support/TicketTexts.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {
// Runs `export` as a separate program and checks the CSV it writes, mostly by reading the file
// back with Python, so that the quoting is judged by a reader other than the program itself.
// Tickets go in through the store, except for the million-row test, which fills the table with one
// SQL statement. Where the rows to expect depend on patterns, they come from the same store query
// on the same database. The remaining tests cover the output file: when it may be replaced, what
// is left after a refusal or a full disk, and how much memory a large export takes.
const QByteArray Bom = "\xEF\xBB\xBF";
// Seven columns: the five of the ticket, then the reprint count and the exit time. The line ends
// in CR LF like the records do.
const QByteArray Header = QStringLiteral("房间号,车牌号,服务员,日期,时间,补打次数,出场时间\r\n").toUtf8();

TicketRecord ticket(const QString& plate, const QString& date, const QString& room = u"8201"_qs)
{
    return {room, plate, u"张三"_qs, date, u"12:00:00"_qs};
}

// The plate column of the records after the header.
QStringList platesOf(const QList<QStringList>& records)
{
    // mid(1) leaves out the header. value(1) gives an empty text for a record that is too short,
    // so a broken file fails the comparison and does not stop the test run.
    QStringList plates;
    for (const QStringList& record : records.mid(1)) {
        plates << record.value(1);
    }
    return plates;
}
} // namespace

class TestAdminExport : public QObject
{
    Q_OBJECT

private slots:
    // Called again before each data row of the table-driven tests, not only once for each method.
    void init() { SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE(); }
    void valuesReadBackAsStored_data();
    void valuesReadBackAsStored();
    void byteOrderMarkAndLineEnds();
    void samePatternsAsTheStatisticsWindow_data();
    void samePatternsAsTheStatisticsWindow();
    void reprintCountsAndExitTimesInTheLastColumns();
    void outputFileIsNewUnlessForced_data();
    void outputFileIsNewUnlessForced();
    void failures_data();
    void failures();
    void fullDiskLeavesNoFile();
    void millionTicketsInBoundedMemory();
};

void TestAdminExport::valuesReadBackAsStored_data()
{
    QTest::addColumn<QString>("value");
    // Differs from the value where a spreadsheet would take it for a formula: a first character of
    // =, +, -, @, tab or CR gets an apostrophe in front, so "+1" becomes "'+1".
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma") << u"8,201"_qs << u"8,201"_qs;
    QTest::newRow("quote") << u"say \"hi\""_qs << u"say \"hi\""_qs;
    // Compare the row "CR first": a CR changes the value only at its start, and inside it is kept
    // by quoting.
    QTest::newRow("CR inside") << u"a\rb"_qs << u"a\rb"_qs;
    QTest::newRow("LF") << u"a\nb"_qs << u"a\nb"_qs;
    QTest::newRow("CRLF") << u"a\r\nb"_qs << u"a\r\nb"_qs;
    QTest::newRow("formula") << u"=SUM(A1)"_qs << u"'=SUM(A1)"_qs;
    QTest::newRow("plus") << u"+1"_qs << u"'+1"_qs;
    QTest::newRow("minus") << u"-1"_qs << u"'-1"_qs;
    QTest::newRow("at") << u"@x"_qs << u"'@x"_qs;
    QTest::newRow("tab first") << u"\t1"_qs << u"'\t1"_qs;
    QTest::newRow("CR first") << u"\r1"_qs << u"'\r1"_qs;
    // Both rules at once: the apostrophe goes in front of the value, and the quotes and the comma
    // still have to be escaped for the CSV.
    QTest::newRow("formula with quote and comma") << u"=\"a\",b"_qs << u"'=\"a\",b"_qs;
    QTest::newRow("Chinese") << u"八二〇一 张三"_qs << u"八二〇一 张三"_qs;
    QTest::newRow("emoji") << u"👩‍👩‍👧😀"_qs << u"👩‍👩‍👧😀"_qs;
    QTest::newRow("empty") << QString() << QString();
    // No second apostrophe is added, as this first character does not start a formula.
    QTest::newRow("apostrophe first stays") << u"'7"_qs << u"'7"_qs;
}

void TestAdminExport::valuesReadBackAsStored()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    AdminFixture f;
    // The value goes into the first column and into the third, so it is tested both at the start
    // of a line and between two other fields.
    appendTicket(*f.store(), {value, u"京A12345"_qs, value, u"2026-12-01"_qs, u"09:00:00"_qs});
    const QString csv = f.dir.filePath(u"out.csv"_qs);

    const AdminRun run = f.run({u"export"_qs, u"--date"_qs, u"2026-12-01"_qs, u"--output"_qs, csv});

    QCOMPARE(run.exitCode, 0);
    // The export and its exit code are checked before this point; only the reading back with
    // Python depends on what the platform can do.
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    const QList<QStringList> records = readCsvWithPython(csv);
    QCOMPARE(records.size(), 2);
    // The last two fields belong to a ticket that was never reprinted and has not left: a count of
    // 0 and an empty exit time.
    QCOMPARE(records.at(1), (QStringList{expected, u"京A12345"_qs, expected, u"2026-12-01"_qs, u"09:00:00"_qs,
                                         u"0"_qs, QString()}));
}

void TestAdminExport::byteOrderMarkAndLineEnds()
{
    AdminFixture f;
    // A comma and a line break each force quotes around their field, while the plate has neither
    // and stays bare.
    appendTicket(*f.store(), {u"1,2"_qs, u"京A1"_qs, u"李\n四"_qs, u"2026-12-01"_qs, u"09:00:00"_qs});
    // The line break inside the quotes stays a plain LF; only the end of the record is CR LF. The
    // comma before it stands in front of the empty exit time.
    const QByteArray row = QStringLiteral("\"1,2\",京A1,\"李\n四\",2026-12-01,09:00:00,0,\r\n").toUtf8();

    // Without --output the CSV itself goes to standard output, so it can be compared byte for
    // byte.
    const AdminRun withBom = f.run({u"export"_qs, u"--date"_qs, u"%"_qs});
    QCOMPARE(withBom.exitCode, 0);
    QCOMPARE(withBom.out, Bom + Header + row);

    const AdminRun withoutBom = f.run({u"export"_qs, u"--date"_qs, u"%"_qs, u"--no-bom"_qs});
    QCOMPARE(withoutBom.exitCode, 0);
    QCOMPARE(withoutBom.out, Header + row);
}

void TestAdminExport::samePatternsAsTheStatisticsWindow_data()
{
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("platePattern");
    QTest::newRow("a day, every plate") << u"2026-12-01"_qs << QString();
    QTest::newRow("a month") << u"2026-12%"_qs << QString();
    QTest::newRow("a month and a plate prefix") << u"2026-12%"_qs << u"京A%"_qs;
    // Has to find both AB123 and ab999 from the tickets below.
    QTest::newRow("plate in any case") << u"%"_qs << u"ab%"_qs;
    // "_" stands for exactly one character: the pattern fits 2026-12-01 and 2026-10-01, but not
    // 2026-11-30 or 2027-01-01.
    QTest::newRow("underscore for a digit") << u"2026-1_-01"_qs << u"%"_qs;
    QTest::newRow("every ticket") << u"%"_qs << u"%"_qs;
    // There is no wildcard here, so 2026-12-1 does not find the tickets of 2026-12-15; the file
    // then holds only its header.
    QTest::newRow("no such day") << u"2026-12-1"_qs << QString();
    QTest::newRow("empty date") << QString() << QString();
}

void TestAdminExport::samePatternsAsTheStatisticsWindow()
{
    QFETCH(QString, datePattern);
    QFETCH(QString, platePattern);
    AdminFixture f;
    const auto store = f.store();
    // The tickets are not stored in order of date, and one has no date at all, so that wrong
    // sorting or a wrongly handled empty date shows.
    for (const TicketRecord& t :
         {ticket(u"京A11111"_qs, u"2026-12-01"_qs), ticket(u"AB123"_qs, u"2026-11-30"_qs),
          ticket(u"京B22222"_qs, u"2026-12-01"_qs), ticket(u"ab999"_qs, u"2026-12-15"_qs),
          ticket(u"京A33333"_qs, u"2027-01-01"_qs), ticket(u"沪C1"_qs, u"2026-10-01"_qs),
          ticket(u"NODATE"_qs, QString())}) {
        appendTicket(*store, t);
    }
    const QString csv = f.dir.filePath(u"out.csv"_qs);

    // An empty plate pattern is passed on as an empty argument, so the program itself has to treat
    // it as "%".
    const AdminRun run =
        f.run({u"export"_qs, u"--date"_qs, datePattern, u"--plate"_qs, platePattern, u"--output"_qs, csv});

    QCOMPARE(run.exitCode, 0);
    // The statistics window's run: an empty plate field is "%".
    const QList<TicketRecord> shown =
        dayQuery(*store, datePattern, platePattern.isEmpty() ? u"%"_qs : platePattern);
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    const QList<QStringList> records = readCsvWithPython(csv);
    // The header is checked for patterns that match nothing too; value(0) gives an empty list if
    // even the header is missing.
    QCOMPARE(records.value(0), (ticketColumnNames() + QStringList{u"补打次数"_qs, u"出场时间"_qs}));
    // Compares whole lists, so the order of the tickets has to agree as well as their choice.
    QCOMPARE(platesOf(records), plates(shown));
}

void TestAdminExport::reprintCountsAndExitTimesInTheLastColumns()
{
    AdminFixture f;
    const auto store = f.store();
    for (const QString& plate : {u"A1"_qs, u"B2"_qs, u"C3"_qs}) {
        appendTicket(*store, ticket(plate, u"2026-12-01"_qs));
    }
    const QList<qint64> ids = store->dayRows(u"%"_qs, u"%"_qs).rowIds;
    // The third ticket is reprinted twice, the first once and the second not at all, so a count
    // that slips to another row is noticed.
    store->stageReprint(ids.at(2), u"2026-12-02"_qs, u"10:00:00"_qs).record->commit();
    store->stageReprint(ids.at(2), u"2026-12-03"_qs, u"10:00:00"_qs).record->commit();
    store->stageReprint(ids.at(0), u"2026-12-03"_qs, u"11:00:00"_qs).record->commit();
    // Only the third ticket leaves. Its date and time of issue are passed along with its id, the
    // same values as `ticket` gave it.
    store->recordExit(ids.at(2), u"2026-12-01"_qs, u"12:00:00"_qs,
                      TicketExit{u"2026-12-01"_qs, u"12:40:05"_qs, u"北门"_qs});
    // Looked up only: no exit.
    store->recordExit(ids.at(1), u"2026-12-01"_qs, u"12:00:00"_qs, std::nullopt);
    const QString csv = f.dir.filePath(u"out.csv"_qs);

    QCOMPARE(f.run({u"export"_qs, u"--date"_qs, u"%"_qs, u"--output"_qs, csv}).exitCode, 0);

    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    QStringList counts;
    QStringList exits;
    for (const QStringList& record : readCsvWithPython(csv).mid(1)) {
        // Must come before the reads below, as at(5) and at(6) need a record with seven fields.
        QCOMPARE(record.size(), 7);
        counts << record.at(5);
        exits << record.at(6);
    }
    QCOMPARE(counts, (QStringList{u"1"_qs, u"0"_qs, u"2"_qs}));
    // The date and time of the exit are joined with a space into a single field, and a ticket that
    // has not left keeps it empty.
    QCOMPARE(exits, (QStringList{QString(), QString(), u"2026-12-01 12:40:05"_qs}));
}

void TestAdminExport::outputFileIsNewUnlessForced_data()
{
    QTest::addColumn<QString>("existing"); // "", "file" or "dangling link"
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("said"); // on standard output, or on standard error when refused
    QTest::newRow("new file") << QString() << false << u"Exported 2 tickets to OUT\n"_qs;
    QTest::newRow("new file, --force") << QString() << true << u"Exported 2 tickets to OUT\n"_qs;
    QTest::newRow("existing file")
        << u"file"_qs << false
        << u"ctprint-admin: The file \"OUT\" already exists; export --force replaces it\n"_qs;
    // The link points to nothing, so a test that follows it would report no file; the name is
    // taken all the same and the export has to refuse.
    QTest::newRow("dangling symbolic link")
        << u"dangling link"_qs << false
        << u"ctprint-admin: The file \"OUT\" already exists; export --force replaces it\n"_qs;
    QTest::newRow("existing file, --force")
        << u"file"_qs << true << u"Exported 2 tickets to OUT, replacing the file that was there\n"_qs;
}

void TestAdminExport::outputFileIsNewUnlessForced()
{
    QFETCH(QString, existing);
    QFETCH(bool, force);
    QFETCH(QString, said);
    AdminFixture f;
    appendTicket(*f.store(), ticket(u"京A1"_qs, u"2026-12-01"_qs));
    appendTicket(*f.store(), ticket(u"京A2"_qs, u"2026-12-01"_qs));
    // A folder that holds nothing but the export, so any leftover file shows up in the listings
    // below.
    const QString folder = f.dir.filePath(u"out"_qs);
    QVERIFY(QDir().mkdir(folder));
    const QString csv = folder + u"/tickets.csv"_qs;
    const QByteArray before = "an older export";
    if (existing == u"file") {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    } else if (existing == u"dangling link") {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a Windows shortcut, a file of its own, not a symbolic link");
#endif
        QVERIFY(QFile::link(f.dir.filePath(u"nowhere"_qs), csv));
    }
    QStringList arguments{u"export"_qs, u"--date"_qs, u"%"_qs, u"--output"_qs, csv};
    if (force) {
        arguments << u"--force"_qs;
    }

    const AdminRun run = f.run(arguments);

    said.replace(u"OUT"_qs, csv);
    // The expected text tells which case it is: refusals start with the program's name and belong
    // on standard error, success belongs on standard output.
    const bool refused = said.startsWith(u"ctprint-admin:"_qs);
    QCOMPARE(run.exitCode, refused ? 1 : 0);
    QCOMPARE(QString::fromUtf8(refused ? run.err : run.out), said);
    // The other stream must stay empty in both cases.
    QCOMPARE(refused ? run.out : run.err, QByteArray());
    if (refused) {
        // QDir::System is needed to list a symbolic link whose target is missing.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, QStringList{u"tickets.csv"_qs});
        // The link must still be a link, neither replaced by a file nor written through to its
        // target.
        QCOMPARE(QFileInfo(csv).isSymLink(), existing == u"dangling link");
        if (existing == u"file") {
            QCOMPARE(fileBytes(csv), before);
        }
    } else {
        // Hidden files are listed as well, so a temporary file left beside the result would fail
        // this.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"tickets.csv"_qs});
        SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
        QCOMPARE(platesOf(readCsvWithPython(csv)), (QStringList{u"京A1"_qs, u"京A2"_qs}));
#ifndef Q_OS_WIN
        // The rights any new file of the user gets, not the owner-only ones of its temporary name
        // (on Windows the folder's inherited access control list gives them).
        const mode_t mask = umask(0);
        // The mask can be read only by setting it, so the old value is put back at once.
        umask(mask);
        struct stat written = {};
        QCOMPARE(stat(QFile::encodeName(csv).constData(), &written), 0);
        // With a mask of 022 this expects 0666 & ~022 = 0644.
        QCOMPARE(written.st_mode & 0777, 0666 & ~mask);
#endif
    }
}

void TestAdminExport::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("removeDatabase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no date") << QStringList{u"export"_qs} << false << u"export needs --date PATTERN"_qs;
    // --show belongs to exit-key, so it is a known option in the wrong place and the message has
    // to name the command that does not take it.
    QTest::newRow("option of another command")
        << QStringList{u"export"_qs, u"--date"_qs, u"%"_qs, u"--show"_qs} << false
        << u"--show is no option of export"_qs;
    QTest::newRow("missing database")
        << QStringList{u"export"_qs, u"--date"_qs, u"%"_qs} << true << u"unable to open database file"_qs;
}

void TestAdminExport::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, removeDatabase);
    QFETCH(QString, expected);
    AdminFixture f;
    if (removeDatabase) {
        // The settings still point to the file, so the program must report it missing and not make
        // a new database.
        QVERIFY(QFile::remove(f.config.path));
    }

    const AdminRun run = f.run(arguments);

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(expected), run.err.constData());
    // Not even the byte order mark or the header may come out before the failure is known; a
    // reader of the output would take them for an empty export.
    QCOMPARE(run.out, QByteArray());
}

void TestAdminExport::fullDiskLeavesNoFile()
{
    SmallFilesystem disk(256);
    // Mounting may not be possible on the machine that runs the tests, which is no fault of the
    // export.
    if (!disk.problem().isEmpty()) {
        QSKIP(qPrintable(u"cannot mount a small filesystem: "_qs + disk.problem()));
    }
    AdminFixture f;
    // Makes more data than the small disk can take, so the write has to fail part of the way
    // through.
    f.fillBeyondSmallDisk();
    const QString csv = disk.filePath(u"out.csv"_qs);

    const AdminRun run = f.run({u"export"_qs, u"--date"_qs, u"%"_qs, u"--output"_qs, csv});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("No space left on device"), run.err.constData());
    // A half-written file must not remain, neither under the wanted name nor under a hidden
    // temporary one.
    QCOMPARE(QDir(disk.filePath(QString())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestAdminExport::millionTicketsInBoundedMemory()
{
    constexpr int Tickets = 1'000'000;
    // Well below what a million rows held at once take (some hundred megabytes), well above the
    // tool's own floor.
    constexpr long BoundKilobytes = 64 * 1024;
    AdminFixture f;
    // One statement fills the table, which is much faster than a million tickets through the
    // store. i / 300 is an integer division, so about 300 tickets share a day; ticket 1000000 gets
    // 3333 days after 2016-01-01, which is 2025-02-15.
    KeyedSqlite(f.config.path, f.config.password)
        .execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间) SELECT i, '京A' || i, "
                           "'张三', date('2016-01-01', '+' || (i / 300) || ' days'), '12:00:00' FROM n")
                .arg(Tickets));
    const QString csv = f.dir.filePath(u"all.csv"_qs);

    const AdminRun run = f.run({u"export"_qs, u"--date"_qs, u"%"_qs, u"--output"_qs, csv});

    QCOMPARE(run.exitCode, 0);
#ifndef Q_OS_WIN
    // The finished children's peak is POSIX's to tell; the export itself is checked everywhere.
    rusage children{};
    // Gives the highest peak among the finished child processes of this test program, those of
    // earlier tests included. Linux counts it in kilobytes, the unit of the bound.
    QCOMPARE(getrusage(RUSAGE_CHILDREN, &children), 0);
    qInfo("peak resident memory of the tool: %ld kB", children.ru_maxrss);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer's shadow memory and quarantine would say nothing about the tool's own use.
    QVERIFY2(children.ru_maxrss < BoundKilobytes,
             qPrintable(QStringLiteral("peak %1 kB").arg(children.ru_maxrss)));
#endif
#else
    Q_UNUSED(BoundKilobytes)
#endif
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    qint64 lines = 0;
    QByteArray last;
    // Read line by line, as the file is large; only the last line is kept for the check below.
    while (!file.atEnd()) {
        last = file.readLine();
        ++lines;
    }
    // One line more than there are tickets, for the header. Counting lines works because none of
    // these values holds a line break.
    QCOMPARE(lines, qint64(Tickets) + 1);
    // Shows that the export reached its last row whole, down to the empty exit time and the line
    // end.
    QCOMPARE(last, QByteArray("1000000,京A1000000,张三,2025-02-15,12:00:00,0,\r\n"));
}

// Gives the test a main() without a GUI. The moc output follows because the class is declared in
// this source file and in no header.
QTEST_GUILESS_MAIN(TestAdminExport)
#include "tst_admin_export.moc"
