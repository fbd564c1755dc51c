/*
 * Measures what an exit check costs beside the bare SQL it cannot do without. The first round only
 * looks tickets up and counts CPU time; the second records exits and counts wall time. In each run
 * the check and its floor get the same batch of random tickets, and the medians are printed per
 * scan. The check works through the store, the floor through raw, and the codes are signed over
 * issuer. The exit table must be empty before each side records, or earlier exits would change the
 * work done.
 */
#include "bench/ExitBench.h"

#include "bench/BenchDatabase.h"
#include "bench/Figures.h"
#include "bench/RawConnection.h"
#include "core/Error.h"
#include "exitcheck/ExitCheck.h"
#include "store/sqlcipher/SqlCipherStore.h"

#include <QRandomGenerator>

#include <sqlcipher/sqlite3.h>

#include <cstdio>

namespace {
constexpr int ScansPerRun = 500;
constexpr int Runs = 21;
// The serial is passed as a string; the cast turns it into the integer that rowid holds.
const char* const LookupFloorSql =
    "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE rowid = CAST(?1 AS INTEGER)";
// A batch may draw the same ticket twice. OR IGNORE lets the second insert pass over the primary
// key and keep the first exit, where a plain INSERT would fail.
const char* const InsertExitFloorSql =
    "INSERT OR IGNORE INTO xiaoshou_chuchang (票号,日期,时间,出口) VALUES (CAST(?1 AS INTEGER),?2,?3,?4)";

// A bench key: no secret.
ExitCodeConfig benchExitConfig()
{
    ExitCodeConfig config;
    config.enabled = true;
    config.gateName = QStringLiteral("bench gate");
    config.currentKeyId = QStringLiteral("K1");
    // Stored under currentKeyId because scannedTickets fetches the signing key by that id.
    config.keys.insert(config.currentKeyId, QByteArray(32, 'b'));
    return config;
}

// The serial is kept as text, ready to pass to the floor's statements, beside the signed code that
// the check takes.
struct ScannedTicket
{
    QString serial;
    QString code;
};

// Tickets spread over the whole table, each with its code.
QList<ScannedTicket> scannedTickets(RawConnection& raw, qint64 tickets, int count, QRandomGenerator& random)
{
    const ExitCodeConfig config = benchExitConfig();
    sqlite3_stmt* lookup = raw.prepare(LookupFloorSql);
    QList<ScannedTicket> scanned;
    for (int i = 0; i < count; ++i) {
        // The upper bound is exclusive, so 1000 tickets give serials 1 to 1000. This relies on the
        // rowids running from 1 without gaps; a missing one ends the bench with the error below.
        const qint64 serial = random.bounded(qint64(1), tickets + 1);
        const QList<TicketRecord> row = raw.readTickets(lookup, {QString::number(serial)});
        if (row.size() != 1) {
            throw Error(QStringLiteral("The bench database has no ticket %1").arg(serial));
        }
        // Date and time are copied from the stored row, so that the signed code agrees with the
        // ticket the check will find.
        const ExitCodeFields fields{config.currentKeyId, config.deskId, serial, row[0].date, row[0].time};
        scanned.append(
            {QString::number(serial), ExitCode::sign(fields, config.keys.value(config.currentKeyId))});
    }
    return scanned;
}
} // namespace

void printExitFigures(const DatabaseConfig& config, qint64 tickets)
{
    bool built = false;
    const double buildMs = wallMilliseconds([&] { built = ensureBenchDatabase(config, tickets); });
    std::printf("\n%lld tickets in %s (%s in %.1f s)\n", qlonglong(tickets), qPrintable(config.path),
                built ? "built" : "reused", buildMs / 1000);
    RawConnection raw(config.path, config.password);
    // The codes are made over a connection of their own, so that neither the check nor its floor
    // finds the rows in its cache.
    RawConnection issuer(config.path, config.password);
    // The insert floor is prepared against this table over the raw connection, so it has to exist
    // by then.
    raw.execute("CREATE TABLE IF NOT EXISTS xiaoshou_chuchang (票号 INTEGER PRIMARY KEY, 日期 TEXT, 时间 "
                "TEXT, 出口 TEXT)");
    raw.execute("DELETE FROM xiaoshou_chuchang");
    SqlCipherStore store(config);
    // Opened before any timing starts, so that setting up the connection does not count towards
    // the first run.
    store.openConnection();
    ExitCheck check(benchExitConfig(), store);
    // A fixed seed, so that repeated benches on the same number of tickets scan the same ones.
    QRandomGenerator random(20261218);
    // Late enough that no bench ticket is in time: the verdict still reads both rows.
    const QDateTime now = QDateTime::currentDateTime();

    // Looking only: a new set of tickets each run, the same for the check and its floor.
    sqlite3_stmt* lookup = raw.prepare(LookupFloorSql);
    QList<ScannedTicket> batch;
    QList<double> checkTimes;
    QList<double> lookupTimes;
    for (int run = 0; run < Runs; ++run) {
        // Reading and signing the batch stays outside both timed bodies.
        batch = scannedTickets(issuer, tickets, ScansPerRun, random);
        checkTimes << cpuMilliseconds([&] {
            for (const ScannedTicket& ticket : std::as_const(batch)) {
                // The false keeps this round from recording exits. A verdict of NotInStore would
                // mean that a miss was being timed, so it stops the bench.
                if (check.check(ticket.code, now, false).kind == ExitVerdict::Kind::NotInStore) {
                    throw Error(
                        QStringLiteral("The exit check did not find bench ticket %1").arg(ticket.serial));
                }
            }
        });
        lookupTimes << cpuMilliseconds([&] {
            for (const ScannedTicket& ticket : std::as_const(batch)) {
                raw.readTickets(lookup, {ticket.serial});
            }
        });
    }

    // Recording: the check in time (its validity set long enough), beside a bare insert of the
    // exit in a transaction of its own. Both wait for the commit's sync.
    ExitCodeConfig recording = benchExitConfig();
    // A hundred years of 365 days in minutes, 52,560,000, which still fits an int and covers
    // tickets that start in 2016.
    recording.validMinutes = 60 * 24 * 365 * 100;
    ExitCheck gate(recording, store);
    sqlite3_stmt* insertFloor = raw.prepare(InsertExitFloorSql);
    // Far fewer than ScansPerRun, as a recorded scan waits for the disk: 21 runs of 20 make 420
    // scans on each side.
    constexpr int RecordsPerRun = 20;
    QList<double> recordTimes;
    QList<double> insertTimes;
    for (int run = 0; run < Runs; ++run) {
        batch = scannedTickets(issuer, tickets, RecordsPerRun, random);
        recordTimes << wallMilliseconds([&] {
            for (const ScannedTicket& ticket : std::as_const(batch)) {
                gate.check(ticket.code, now);
            }
        });
        // Clears the exits the check has just recorded. Otherwise the floor's inserts for the same
        // tickets would be ignored and it would be timed without writing a row.
        raw.execute("DELETE FROM xiaoshou_chuchang");
        insertTimes << wallMilliseconds([&] {
            for (const ScannedTicket& ticket : std::as_const(batch)) {
                // Takes the write lock before the lookup, so that reading the ticket and inserting
                // its exit form one transaction that need not upgrade from a read lock halfway.
                raw.execute("BEGIN IMMEDIATE");
                raw.readTickets(lookup, {ticket.serial});
                raw.run(insertFloor, {ticket.serial, QStringLiteral("2026-12-18"), QStringLiteral("10:00:00"),
                                      QStringLiteral("bench gate")});
                raw.execute("COMMIT");
            }
        });
        raw.execute("DELETE FROM xiaoshou_chuchang");
    }
    // Each median is for a whole batch and is divided by the batch's size: 50 ms for 500 scans is
    // shown as 0.1 ms. The two rounds have different sizes, so each must use its own divisor.
    printFigures({
        {"exit verdict, looked at only", median(checkTimes) / ScansPerRun, "indexed rowid lookup",
         median(lookupTimes) / ScansPerRun, 1.5},
        {"exit verdict, exit recorded", median(recordTimes) / RecordsPerRun, "lookup + insert + commit",
         median(insertTimes) / RecordsPerRun, 1.5},
    });
    std::printf("\nPer scan: median over %d runs of %d (looked at, thread CPU time) and %d (recorded, wall "
                "time with the commit's sync) random tickets of %lld.\n",
                Runs, ScansPerRun, RecordsPerRun, qlonglong(tickets));
}
