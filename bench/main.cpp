// ctprint-bench [FOLDER]: one ticket drawn for a receipt printer beside the same ticket as a PDF;
// a ticket issued from the desk window beside bare Qt and SQLite doing the same;
// the store's figures at 1,000,000 tickets beside SQLCipher's own floor and the CSV export's time
// and memory, then the PostgreSQL store's beside the server's, when the test server's variables
// are set.

#include "bench/BenchDatabase.h"
#include "bench/Figures.h"
#include "bench/IssueBench.h"
#include "bench/PostgresBench.h"
#include "bench/PrintBench.h"
#include "bench/RawConnection.h"
#include "bench/StatisticsBench.h"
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
    const QList<double> times = medians(51, cpuMilliseconds,
                                        {[&] { bench.pdfTicket(); },
                                         [&] {
                                             bench.rasterTicket();
                                         }},
                                        [&] { bench.removePdfs(); });
    std::printf("Receipt printer job of one ticket: %lld bytes\n", qlonglong(bench.rasterJobBytes()));
    printFigures({
        {"ticket: drawn at 203 dpi + ESC/POS", times[1], "ticket written as PDF", times[0], 1.0},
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
    sqlite3_stmt* dayFloor = raw.prepare(DayFloorSql);
    sqlite3_stmt* rangeFloor = raw.prepare(RangeFloorSql);
    sqlite3_stmt* insertFloor = raw.prepare(InsertFloorSql);
    sqlite3_stmt* rangeRows = raw.prepare(RangeRowsSql);

    const QDate day = benchFirstDay().addDays(BigTickets / 300 / 2);
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString month = day.toString(QStringLiteral("yyyy-MM"));
    const QString nextMonth = day.addMonths(1).toString(QStringLiteral("yyyy-MM"));
    const QString monthPattern = month + QStringLiteral("%");
    const QString anyPlate = QStringLiteral("%");

    const qsizetype dayRows = store.dayRows(date, anyPlate).tickets.size();
    const qsizetype monthRows = store.dayRows(monthPattern, anyPlate).tickets.size();
    if (dayRows != raw.run(dayFloor, {date}) || monthRows != raw.run(rangeFloor, {month, nextMonth})) {
        throw Error(QStringLiteral("The store and the floor disagree on the rows"));
    }
    std::printf("day %s: %lld rows; month %s: %lld rows\n", qPrintable(date), qlonglong(dayRows),
                qPrintable(month), qlonglong(monthRows));

    // The rows a query returns are kept by its caller (the statistics grid); they are freed
    // untimed.
    QList<TicketRecord> kept;
    QList<TicketRecord> keptRaw;
    const auto freeRows = [&] {
        kept.clear();
        keptRaw.clear();
    };
    const QList<double> dayTimes =
        medians(301, cpuMilliseconds,
                {[&] { raw.run(dayFloor, {date}); }, [&] { kept = store.dayRows(date, anyPlate).tickets; },
                 [&] {
                     keptRaw = raw.readTickets(dayFloor, {date});
                 }},
                freeRows);
    const QList<double> monthTimes =
        medians(41, cpuMilliseconds,
                {[&] {
                     raw.run(rangeFloor, {month, nextMonth});
                 },
                 [&] { kept = store.dayRows(monthPattern, anyPlate).tickets; },
                 [&] {
                     keptRaw = raw.readTickets(rangeFloor, {month, nextMonth});
                 },
                 [&] {
                     keptRaw = raw.readRows(rangeRows, {month, nextMonth}, true);
                 },
                 [&] {
                     keptRaw = raw.readRows(rangeRows, {month, nextMonth}, false);
                 }},
                freeRows);

    // A fresh store each time, as at start-up; the connect (key derivation) is timed apart.
    QList<double> connects;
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

    const TicketRecord ticket{QStringLiteral("1203"), QStringLiteral("京A12345"), QStringLiteral("张三"),
                              benchAppendDate(), QStringLiteral("12:00:00")};
    const QList<double> appendTimes = medians(
        101, wallMilliseconds,
        {[&] {
             raw.execute("BEGIN IMMEDIATE");
             raw.run(insertFloor, {ticket.room, ticket.plate, ticket.attendant, ticket.date, ticket.time});
             raw.execute("COMMIT");
         },
         [&] {
             store.stageTicket(ticket)->commit();
         }});
    raw.run(raw.prepare("DELETE FROM xiaoshou WHERE 日期 = ?1"), {benchAppendDate()});

    printFigures({
        {"day query (date, \"%\")", dayTimes[1], "indexed 日期 = ?", dayTimes[0], 2.0},
        {"  raw = ?, rows read into QStrings", dayTimes[2], "indexed 日期 = ?", dayTimes[0], 0},
        {"month query (\"YYYY-MM%\", \"%\")", monthTimes[1], "indexed >= ? AND < ?", monthTimes[0], 1.4},
        {"  raw range, rows read into QStrings", monthTimes[2], "indexed >= ? AND < ?", monthTimes[0], 0},
        {"  row reader, shared text blocks", monthTimes[3], "indexed >= ? AND < ?", monthTimes[0], 0},
        {"  row reader, QString::fromUtf8", monthTimes[4], "indexed >= ? AND < ?", monthTimes[0], 0},
        {"open ticket table, 1,000,000 rows", median(bigOpens), "open ticket table, 10 rows",
         median(tinyOpens), 1.5},
        {"durable append (stage + commit)", appendTimes[1], "one-row insert commit", appendTimes[0], 2.0},
    });
    std::printf("\nQueries and table opens: median thread CPU time; appends: median wall time (fsync).\n"
                "Connect with key derivation, not part of the table open: %.1f ms\n",
                median(connects));
    printStatisticsFigures(big, folder, monthPattern, monthRows);
    printExportFigures(folder, big, monthPattern, monthRows);
    return 0;
}

// The server's floors use the same index as the store (日期 text_pattern_ops), without LIKE.
const char* const PgDayFloorSql = "SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE 日期 = $1";
const char* const PgRangeFloorSql =
    "SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE 日期 ~>=~ $1 AND 日期 ~<~ $2";
const char* const PgRangeInOrderSql =
    "SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE 日期 ~>=~ $1 AND 日期 ~<~ $2 ORDER BY id";

// The PostgreSQL store on the test server, beside the server's own indexed queries and one-row
// insert over a bare connection. Wall time throughout: the server works in processes of its own.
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

    const QDate day = benchFirstDay().addDays(BigTickets / 300 / 2);
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString month = day.toString(QStringLiteral("yyyy-MM"));
    const QString nextMonth = day.addMonths(1).toString(QStringLiteral("yyyy-MM"));
    const QString monthPattern = month + QStringLiteral("%");
    const QString anyPlate = QStringLiteral("%");

    const qsizetype dayRows = store.dayRows(date, anyPlate).tickets.size();
    const qsizetype monthRows = store.dayRows(monthPattern, anyPlate).tickets.size();
    if (dayRows != raw.run(PgDayFloorSql, {date}) ||
        monthRows != raw.run(PgRangeFloorSql, {month, nextMonth})) {
        throw Error(QStringLiteral("The PostgreSQL store and the floor disagree on the rows"));
    }
    std::printf("day %s: %lld rows; month %s: %lld rows\n", qPrintable(date), qlonglong(dayRows),
                qPrintable(month), qlonglong(monthRows));

    QList<TicketRecord> kept;
    QList<TicketRecord> keptRaw;
    const auto freeRows = [&] {
        kept.clear();
        keptRaw.clear();
    };
    const QList<double> dayTimes = medians(301, wallMilliseconds,
                                           {[&] { raw.run(PgDayFloorSql, {date}); },
                                            [&] { kept = store.dayRows(date, anyPlate).tickets; },
                                            [&] {
                                                keptRaw = raw.readTickets(PgDayFloorSql, {date});
                                            }},
                                           freeRows);
    const QList<double> monthTimes =
        medians(41, wallMilliseconds,
                {[&] {
                     raw.run(PgRangeFloorSql, {month, nextMonth});
                 },
                 [&] { kept = store.dayRows(monthPattern, anyPlate).tickets; },
                 [&] {
                     keptRaw = raw.readTickets(PgRangeFloorSql, {month, nextMonth});
                 },
                 [&] {
                     raw.run(PgRangeInOrderSql, {month, nextMonth});
                 }},
                freeRows);

    const TicketRecord ticket{QStringLiteral("1203"), QStringLiteral("京A12345"), QStringLiteral("张三"),
                              benchAppendDate(), QStringLiteral("12:00:00")};
    const QList<double> appendTimes = medians(101, wallMilliseconds,
                                              {[&] { raw.insert(ticket); },
                                               [&] {
                                                   store.stageTicket(ticket)->commit();
                                               }});
    ensurePostgresBenchDatabase(config, BigTickets);

    printFigures({
        {"day query (date, \"%\")", dayTimes[1], "indexed 日期 = $1", dayTimes[0], 2.0},
        {"  raw = $1, rows read into QStrings", dayTimes[2], "indexed 日期 = $1", dayTimes[0], 0},
        {"month query (\"YYYY-MM%\", \"%\")", monthTimes[1], "indexed ~>=~ $1 AND ~<~ $2", monthTimes[0],
         1.5},
        {"  raw range, rows read into QStrings", monthTimes[2], "indexed ~>=~ $1 AND ~<~ $2", monthTimes[0],
         0},
        {"  raw range, ORDER BY id", monthTimes[3], "indexed ~>=~ $1 AND ~<~ $2", monthTimes[0], 0},
        {"durable append (stage + commit)", appendTimes[1], "one-row insert commit", appendTimes[0], 2.0},
    });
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
        runPrintFigures(folder);
        const int result = runBench(folder);
        runPostgresBench();
        return result;
    } catch (const Error& error) {
        std::fprintf(stderr, "ctprint-bench: %s\n", error.what());
        return 1;
    }
}
