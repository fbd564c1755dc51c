// ctprint-bench [FOLDER]: one ticket drawn for a receipt printer beside the same ticket as a PDF;
// a ticket issued from the desk window beside bare Qt and SQLite doing the same;
// the store's figures at 1,000,000 tickets beside SQLCipher's own floor and the CSV export's time
// and memory, a scanned exit code's verdict on 10,000,000 tickets beside an indexed lookup of the
// same row, then the PostgreSQL store's beside the server's, when the test server's variables are
// set. `ctprint-bench FOLDER exit` measures the exit check alone.

#include "bench/BenchDatabase.h"
#include "bench/ExitBench.h"
#include "bench/Figures.h"
#include "bench/IssueBench.h"
#include "bench/PostgresBench.h"
#include "bench/PrintBench.h"
#include "bench/RawConnection.h"
#include "bench/StatisticsBench.h"
#include "bench/StoreFigures.h"
#include "core/Error.h"
#include "core/Settings.h"
#include "gui/Fonts.h"
#include "store/postgres/PostgresStore.h"
#include "store/sqlcipher/SqlCipherStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {
constexpr qint64 BigTickets = 1'000'000;
constexpr qint64 TinyTickets = 10;
constexpr qint64 ExitTickets = 10'000'000;
// A throwaway database: its key is no secret.
const QString BenchPassword = QStringLiteral("ctprint bench key");
const char* const DayFloorSql = "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE 日期 = ?1";
const char* const RangeFloorSql =
    "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE 日期 >= ?1 AND 日期 < ?2";
const char* const RangeRowsSql =
    "SELECT rowid,房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE 日期 >= ?1 AND 日期 < ?2";
const char* const InsertFloorSql =
    "INSERT INTO xiaoshou (房间号,车牌号,服务员,日期,时间) VALUES (?1,?2,?3,?4,?5)";

DatabaseConfig benchConfig(const QDir& folder, const QString& file)
{
    DatabaseConfig config;
    config.path = folder.filePath(file);
    config.password = BenchPassword;
    return config;
}

// Thread CPU time, so that the PDF file's sync to disk, which waits, is left out: the figures
// compare the drawing and encoding work.
void runPrintFigures(const QDir& folder)
{
    PrintBench bench(folder);
    const QList<double> times =
        medians(51, cpuMilliseconds,
                {[&] { bench.pdfTicket(); }, [&] { bench.rasterTicket(); }, [&] { bench.pdfTicket(true); },
                 [&] {
                     bench.rasterTicket(true);
                 }},
                [&] { bench.removePdfs(); });
    std::printf("Receipt printer job of one ticket with its exit code: %lld bytes\n",
                qlonglong(bench.rasterJobBytes()));
    bench.rasterTicket();
    std::printf("Receipt printer job of one ticket: %lld bytes\n", qlonglong(bench.rasterJobBytes()));
    // The exit code's cost per receipt, beside the same receipt without it (no target).
    printFigures({
        {"ticket: drawn at 203 dpi + ESC/POS", times[1], "ticket written as PDF", times[0], 1.0},
        {"ticket + code: 203 dpi + ESC/POS", times[3], "the same without the code", times[1], 0},
        {"ticket + code: written as PDF", times[2], "the same without the code", times[0], 0},
    });
    std::printf("\nMedian thread CPU time of the whole job (open, lines, finish, hand-over).\n\n");
}

// Tickets issued from the desk window beside the same work done by bare Qt and SQLite. Wall
// time: both wait for the same syncs of the row, the receipt file and its folder.
void printIssueFigures(const DatabaseConfig& config, const QDir& folder)
{
    constexpr int Runs = 41;
    IssueBench bench(config, folder);
    bench.runDesk();
    bench.runFloor();
    QList<double> desk;
    QList<double> floor;
    for (int run = 0; run < Runs; ++run) {
        desk << bench.runDesk();
        floor << bench.runFloor();
    }
    if (bench.deskReceipts() != Runs + 1 || bench.floorReceipts() != Runs + 1) {
        throw Error(QStringLiteral("The desk or its floor did not write every receipt"));
    }
    printFigures({
        {"ticket issue, Enter to PDF + row", median(desk), "QPdfWriter + row commit", median(floor), 1.1},
    });
    std::printf("\nMedian wall time of %d tickets each, in turns, on a database of %lld tickets.\n", Runs,
                TinyTickets);
}

// The real ctprint-admin exporting the bench database as CSV: its wall time and the peak memory
// (resident set) of the process, as GNU time reports it. A child's peak in getrusage() would
// include this program's own memory, which the child has until it runs the tool.
struct ExportFigure
{
    double milliseconds;
    long peakKilobytes; // 0: not measured
};

const QString GnuTime = QStringLiteral("/usr/bin/time");

ExportFigure timeExport(const QString& settingsPath, const QString& datePattern, const QString& output)
{
    const QString adminPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ctprint-admin"));
    const QStringList exportArguments{QStringLiteral("export"),
                                      QStringLiteral("--settings"),
                                      settingsPath,
                                      QStringLiteral("--date"),
                                      datePattern,
                                      QStringLiteral("--output"),
                                      output};
    const bool measured = QFileInfo(GnuTime).isExecutable();
    const QString peakFile = output + QStringLiteral(".peak");
    QProcess admin;
    const double milliseconds = wallMilliseconds([&] {
        if (measured) {
            admin.start(GnuTime, QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"),
                                             peakFile, adminPath} +
                                     exportArguments);
        } else {
            admin.start(adminPath, exportArguments);
        }
        admin.waitForFinished(-1);
    });
    if (admin.exitStatus() != QProcess::NormalExit || admin.exitCode() != 0) {
        throw Error(QStringLiteral("ctprint-admin export failed: %1")
                        .arg(QString::fromLocal8Bit(admin.readAllStandardError()).trimmed()));
    }
    QFile::remove(output);
    long peakKilobytes = 0;
    if (QFile peak(peakFile); measured && peak.open(QIODevice::ReadOnly)) {
        peakKilobytes = peak.readAll().trimmed().toLong();
        peak.remove();
    }
    return {milliseconds, peakKilobytes};
}

void printExportFigures(const QDir& folder, const DatabaseConfig& big, const QString& monthPattern,
                        qsizetype monthRows)
{
    // The bench database's key is no secret; the settings file is made like any other.
    const QString settingsPath = folder.filePath(QStringLiteral("ctprint-bench.ini"));
    Settings settings(settingsPath);
    settings.setValue(SettingsKey::DatabasePath, big.path);
    settings.setValue(SettingsKey::DatabasePassword, big.password);
    const QString output = folder.filePath(QStringLiteral("export.csv"));
    const ExportFigure month = timeExport(settingsPath, monthPattern, output);
    const ExportFigure all = timeExport(settingsPath, QStringLiteral("%"), output);
    constexpr long TargetKilobytes = 64 * 1024;
    if (all.peakKilobytes == 0) {
        std::printf(
            "\nCSV export by ctprint-admin (wall time; peak memory not measured without %s):\n"
            "  month \"%s\", %lld of %lld rows: %8.0f ms\n  every ticket, %lld rows:         %8.0f ms\n",
            qPrintable(GnuTime), qPrintable(monthPattern), qlonglong(monthRows), BigTickets,
            month.milliseconds, BigTickets, all.milliseconds);
        return;
    }
    std::printf("\nCSV export by ctprint-admin (wall time, peak resident memory of the process):\n"
                "  month \"%s\", %lld of %lld rows: %8.0f ms, peak %6.1f MB\n"
                "  every ticket, %lld rows:         %8.0f ms, peak %6.1f MB  (target <= %ld MB: %s)\n",
                qPrintable(monthPattern), qlonglong(monthRows), BigTickets, month.milliseconds,
                double(month.peakKilobytes) / 1024, BigTickets, all.milliseconds,
                double(all.peakKilobytes) / 1024, TargetKilobytes / 1024,
                all.peakKilobytes <= TargetKilobytes ? "met" : "MISSED");
}

// The month through the statistics window beside a plain QTableView of the same query. Wall
// time, as the window may leave work to other threads.
void printStatisticsFigures(const DatabaseConfig& big, const QDir& folder, const QString& monthPattern,
                            qsizetype monthRows)
{
    StatisticsBench bench(big, folder, monthPattern);
    // Each run replaces the rows of the one before, as a second statistics run does.
    bench.runWindow();
    bench.runAnchor();
    if (bench.windowRows() != monthRows || bench.anchorRows() != monthRows) {
        throw Error(QStringLiteral("The statistics window and its anchor disagree on the rows"));
    }
    QList<double> window;
    QList<double> anchor;
    for (int run = 0; run < 41; ++run) {
        window << bench.runWindow();
        anchor << bench.runAnchor();
    }
    printFigures({
        {"statistics month, Enter to painted", median(window), "QTableView, plain model", median(anchor),
         1.0},
    });
    std::printf("\nMedian wall time from the Enter key to the grid's next paint, %lld rows.\n",
                qlonglong(monthRows));
}

// SQLCipher's own floors over a bare connection: its queries timed in thread CPU time.
StoreFloors sqlCipherFloors(RawConnection& raw)
{
    sqlite3_stmt* dayFloor = raw.prepare(DayFloorSql);
    sqlite3_stmt* rangeFloor = raw.prepare(RangeFloorSql);
    sqlite3_stmt* insertFloor = raw.prepare(InsertFloorSql);
    sqlite3_stmt* rangeRows = raw.prepare(RangeRowsSql);
    StoreFloors floors;
    floors.countDay = [&raw, dayFloor](const QStringList& dates) {
        return qsizetype(raw.run(dayFloor, dates));
    };
    floors.readDay = [&raw, dayFloor](const QStringList& dates) {
        return raw.readTickets(dayFloor, dates);
    };
    floors.countRange = [&raw, rangeFloor](const QStringList& range) {
        return qsizetype(raw.run(rangeFloor, range));
    };
    floors.readRange = [&raw, rangeFloor](const QStringList& range) {
        return raw.readTickets(rangeFloor, range);
    };
    floors.monthVariants = {
        {"  row reader, shared text blocks",
         [&raw, rangeRows](const QStringList& range) {
             return raw.readRows(rangeRows, range, true);
         }},
        {"  row reader, QString::fromUtf8",
         [&raw, rangeRows](const QStringList& range) {
             return raw.readRows(rangeRows, range, false);
         }},
    };
    floors.insertTicket = [&raw, insertFloor](const TicketRecord& ticket) {
        raw.execute("BEGIN IMMEDIATE");
        raw.run(insertFloor, {ticket.room, ticket.plate, ticket.attendant, ticket.date, ticket.time});
        raw.execute("COMMIT");
    };
    floors.queryClock = cpuMilliseconds;
    floors.dayFloorName = "indexed 日期 = ?";
    floors.rawDayName = "  raw = ?, rows read into QStrings";
    floors.rangeFloorName = "indexed >= ? AND < ?";
    floors.dayGoal = 2.0;
    floors.monthGoal = 1.4;
    floors.appendGoal = 2.0;
    floors.disagreement = "The store and the floor disagree on the rows";
    return floors;
}

// A fresh store each time, as at start-up; the connect (key derivation) is timed apart, into
// connects.
Figure tableOpenFigure(const DatabaseConfig& big, const DatabaseConfig& tiny, QList<double>& connects)
{
    const auto tableOpen = [&connects](const DatabaseConfig& config) {
        SqlCipherStore fresh(config);
        connects << wallMilliseconds([&] { fresh.openConnection(); });
        return cpuMilliseconds([&] { fresh.openTicketTable(); });
    };
    QList<double> bigOpens;
    QList<double> tinyOpens;
    for (int i = 0; i < 15; ++i) {
        tinyOpens << tableOpen(tiny);
        bigOpens << tableOpen(big);
    }
    return {"open ticket table, 1,000,000 rows", median(bigOpens), "open ticket table, 10 rows",
            median(tinyOpens), 1.5};
}

int runBench(const QDir& folder)
{
    const DatabaseConfig big = benchConfig(folder, QStringLiteral("tickets-1m.db"));
    const DatabaseConfig tiny = benchConfig(folder, QStringLiteral("tickets-tiny.db"));
    bool built = false;
    const double buildMs = wallMilliseconds([&] { built = ensureBenchDatabase(big, BigTickets); });
    ensureBenchDatabase(tiny, TinyTickets);
    printIssueFigures(tiny, folder);
    std::printf("%lld tickets in %s (%s in %.1f s)\n", BigTickets, qPrintable(big.path),
                built ? "built" : "reused", buildMs / 1000);

    SqlCipherStore store(big);
    store.openConnection();
    store.openTicketTable();
    RawConnection raw(big.path, big.password);
    StoreFloors floors = sqlCipherFloors(raw);
    QList<double> connects;
    floors.ownFigures = [&] {
        return QList<Figure>{tableOpenFigure(big, tiny, connects)};
    };
    const BenchPeriod period(BigTickets);
    const qsizetype monthRows = printStoreFigures(store, floors, period);
    raw.run(raw.prepare("DELETE FROM xiaoshou WHERE 日期 = ?1"), {benchAppendDate()});
    std::printf("\nQueries and table opens: median thread CPU time; appends: median wall time (fsync).\n"
                "Connect with key derivation, not part of the table open: %.1f ms\n",
                median(connects));
    printStatisticsFigures(big, folder, period.monthPattern, monthRows);
    printExportFigures(folder, big, period.monthPattern, monthRows);
    printExitFigures(benchConfig(folder, QStringLiteral("tickets-10m.db")), ExitTickets);
    return 0;
}

// The server's floors use the same index as the store (日期 text_pattern_ops), without LIKE.
const char* const PgDayFloorSql = "SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE 日期 = $1";
const char* const PgRangeFloorSql =
    "SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE 日期 ~>=~ $1 AND 日期 ~<~ $2";
const char* const PgRangeInOrderSql =
    "SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE 日期 ~>=~ $1 AND 日期 ~<~ $2 ORDER BY id";

// The server's own indexed queries and one-row insert over a bare connection. Wall time
// throughout: the server works in processes of its own.
StoreFloors postgresFloors(RawPostgres& raw)
{
    StoreFloors floors;
    floors.countDay = [&raw](const QStringList& dates) {
        return raw.run(PgDayFloorSql, dates);
    };
    floors.readDay = [&raw](const QStringList& dates) {
        return raw.readTickets(PgDayFloorSql, dates);
    };
    floors.countRange = [&raw](const QStringList& range) {
        return raw.run(PgRangeFloorSql, range);
    };
    floors.readRange = [&raw](const QStringList& range) {
        return raw.readTickets(PgRangeFloorSql, range);
    };
    floors.monthVariants = {
        {"  raw range, ORDER BY id",
         [&raw](const QStringList& range) {
             raw.run(PgRangeInOrderSql, range);
             return QList<TicketRecord>();
         }},
    };
    floors.insertTicket = [&raw](const TicketRecord& ticket) {
        raw.insert(ticket);
    };
    floors.queryClock = wallMilliseconds;
    floors.dayFloorName = "indexed 日期 = $1";
    floors.rawDayName = "  raw = $1, rows read into QStrings";
    floors.rangeFloorName = "indexed ~>=~ $1 AND ~<~ $2";
    floors.dayGoal = 2.0;
    floors.monthGoal = 1.5;
    floors.appendGoal = 2.0;
    floors.disagreement = "The PostgreSQL store and the floor disagree on the rows";
    return floors;
}

// The PostgreSQL store on the test server beside the server's own floors.
void runPostgresFigures(const DatabaseConfig& config)
{
    bool built = false;
    const double buildMs = wallMilliseconds([&] { built = ensurePostgresBenchDatabase(config, BigTickets); });
    std::printf("\nPostgreSQL: %lld tickets in database %s on %s:%d (%s in %.1f s)\n", BigTickets,
                qPrintable(config.pgName), qPrintable(config.pgHost), config.pgPort,
                built ? "built" : "reused", buildMs / 1000);

    PostgresStore store(config);
    store.openConnection();
    store.openTicketTable();
    RawPostgres raw(config);
    printStoreFigures(store, postgresFloors(raw), BenchPeriod(BigTickets));
    // Removes the appended tickets again.
    ensurePostgresBenchDatabase(config, BigTickets);
    std::printf("\nMedian wall time; the server's commits are durable (synchronous_commit on).\n");
}

void runPostgresBench()
{
    const std::optional<DatabaseConfig> config = postgresBenchConfig();
    if (!config) {
        std::printf("\nPostgreSQL: skipped, no server (run scripts/services/postgres.sh start ENVFILE, "
                    "then source ENVFILE)\n");
        return;
    }
    try {
        runPostgresFigures(*config);
    } catch (const pqxx::failure& error) {
        throw Error(QString::fromUtf8(error.what()).trimmed());
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The statistics window is shown off the screen unless a platform is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    installFontSubstitutes();
    const QStringList arguments = QApplication::arguments();
    const QDir folder(arguments.size() > 1 ? arguments.at(1)
                                           : QDir::temp().filePath(QStringLiteral("ctprint-bench")));
    try {
        if (!folder.mkpath(QStringLiteral("."))) {
            throw Error(QStringLiteral("Cannot create the folder %1").arg(folder.path()));
        }
        // "exit" as a second argument measures the exit check alone.
        if (arguments.value(2) == u"exit") {
            printExitFigures(benchConfig(folder, QStringLiteral("tickets-10m.db")), ExitTickets);
            return 0;
        }
        runPrintFigures(folder);
        const int result = runBench(folder);
        runPostgresBench();
        return result;
    } catch (const Error& error) {
        std::fprintf(stderr, "ctprint-bench: %s\n", error.what());
        return 1;
    }
}
