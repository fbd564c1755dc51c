/*
 * Measures a ticket store against a backend's raw floors, whichever database lies behind them. The
 * row counts are compared first, since times for different rows could not be set side by side. The
 * day and month queries follow, then the backend's own figures, and last the appends, which add
 * rows. Each step yields Figure entries that are printed together at the end.
 */
#include "bench/StoreFigures.h"

#include "bench/BenchDatabase.h"
#include "core/Error.h"
#include "store/TicketStore.h"

#include <cstdio>

namespace {
const QString AnyPlate = QStringLiteral("%");

// The month's row count.
qsizetype checkRows(TicketStore& store, const StoreFloors& floors, const BenchPeriod& period)
{
    // The store gets a pattern such as "2024-05%" where the floor gets the bounds "2024-05" and
    // "2024-06"; both must find the same number of rows.
    const qsizetype dayRows = store.dayRows(period.date, AnyPlate).tickets.size();
    const qsizetype monthRows = store.dayRows(period.monthPattern, AnyPlate).tickets.size();
    if (dayRows != floors.countDay({period.date}) ||
        monthRows != floors.countRange({period.month, period.nextMonth})) {
        throw Error(QString::fromLatin1(floors.disagreement));
    }
    std::printf("day %s: %lld rows; month %s: %lld rows\n", qPrintable(period.date), qlonglong(dayRows),
                qPrintable(period.month), qlonglong(monthRows));
    return monthRows;
}

QList<Figure> queryFigures(TicketStore& store, const StoreFloors& floors, const BenchPeriod& period)
{
    // The rows a query returns are kept by its caller (the statistics grid); they are freed
    // untimed.
    QList<TicketRecord> kept;
    QList<TicketRecord> keptRaw;
    const auto freeRows = [&] {
        kept.clear();
        keptRaw.clear();
    };
    // The results are read by position, so the order of the actions matters: 0 is the counting
    // floor, 1 the store and 2 the raw read into records.
    const QList<double> dayTimes = medians(301, floors.queryClock,
                                           {[&] { floors.countDay({period.date}); },
                                            [&] { kept = store.dayRows(period.date, AnyPlate).tickets; },
                                            [&] {
                                                keptRaw = floors.readDay({period.date});
                                            }},
                                           freeRows);
    QList<Action> monthActions{
        [&] {
            floors.countRange({period.month, period.nextMonth});
        },
        [&] { kept = store.dayRows(period.monthPattern, AnyPlate).tickets; },
        [&] {
            keptRaw = floors.readRange({period.month, period.nextMonth});
        },
    };
    for (const StoreFloors::MonthVariant& variant : floors.monthVariants) {
        // The action refers to the variant inside floors rather than to a copy, so that list must
        // stay unchanged until medians has returned.
        monthActions << [&] {
            keptRaw = variant.read({period.month, period.nextMonth});
        };
    }
    const QList<double> monthTimes = medians(41, floors.queryClock, monthActions, freeRows);

    // Every line is set against the counting floor at index 0; a goal of 0 means that the line has
    // no target.
    QList<Figure> figures{
        {"day query (date, \"%\")", dayTimes[1], floors.dayFloorName, dayTimes[0], floors.dayGoal},
        {floors.rawDayName, dayTimes[2], floors.dayFloorName, dayTimes[0], 0},
        {"month query (\"YYYY-MM%\", \"%\")", monthTimes[1], floors.rangeFloorName, monthTimes[0],
         floors.monthGoal},
        {"  raw range, rows read into QStrings", monthTimes[2], floors.rangeFloorName, monthTimes[0], 0},
    };
    // The variants follow the three fixed actions, so with two of them their times are at indices
    // 3 and 4.
    for (qsizetype i = 0; i < floors.monthVariants.size(); ++i) {
        figures.append(
            {floors.monthVariants.at(i).what, monthTimes[3 + i], floors.rangeFloorName, monthTimes[0], 0});
    }
    return figures;
}

// Wall time: a durable commit waits for its sync.
Figure appendFigure(TicketStore& store, const StoreFloors& floors)
{
    // Both sides write this same ticket on every run, so the table must accept duplicates; the
    // shared date lets the caller delete them all afterwards.
    const TicketRecord ticket{QStringLiteral("1203"), QStringLiteral("京A12345"), QStringLiteral("张三"),
                              benchAppendDate(), QStringLiteral("12:00:00")};
    const QList<double> appendTimes = medians(101, wallMilliseconds,
                                              {[&] { floors.insertTicket(ticket); },
                                               [&] {
                                                   store.stageTicket(ticket)->commit();
                                               }});
    return {"durable append (stage + commit)", appendTimes[1], "one-row insert commit", appendTimes[0],
            floors.appendGoal};
}
} // namespace

BenchPeriod::BenchPeriod(qint64 tickets)
{
    // Whole-number division: 1,000,000 tickets give 3333 and then 1666 days after the first day,
    // while 10 tickets give 0, the first day itself.
    const QDate day = benchFirstDay().addDays(tickets / 300 / 2);
    date = day.toString(QStringLiteral("yyyy-MM-dd"));
    month = day.toString(QStringLiteral("yyyy-MM"));
    // addMonths carries into the next year and shortens the day where needed: 2024-01-31 becomes
    // 2024-02-29, still the right month.
    nextMonth = day.addMonths(1).toString(QStringLiteral("yyyy-MM"));
    monthPattern = month + QStringLiteral("%");
}

qsizetype printStoreFigures(TicketStore& store, const StoreFloors& floors, const BenchPeriod& period)
{
    // Counted before any append, so the returned number leaves out the tickets added below.
    const qsizetype monthRows = checkRows(store, floors, period);
    QList<Figure> figures = queryFigures(store, floors, period);
    // ownFigures returns a list, possibly empty, and all its entries are appended.
    figures << floors.ownFigures();
    figures << appendFigure(store, floors);
    printFigures(figures);
    return monthRows;
}
