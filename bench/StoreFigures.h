#pragma once

#include "bench/Figures.h"
#include "store/TicketRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TicketStore;

// The day and the month the store figures query, in the middle of the bench database's days.
struct BenchPeriod
{
    explicit BenchPeriod(qint64 tickets);

    QString date;
    QString month;
    QString nextMonth;
    QString monthPattern;
};

// One backend's raw floors for the store figures: the least its database needs for the same
// work, without the store's LIKE patterns, and how they are timed and labelled.
struct StoreFloors
{
    using Count = std::function<qsizetype(const QStringList& parameters)>;
    using Read = std::function<QList<TicketRecord>(const QStringList& parameters)>;

    // A further way of getting the month's rows (a range from the month to the next), shown
    // beside the range floor; rows it returns are kept until the untimed free.
    struct MonthVariant
    {
        const char* what;
        Read read;
    };

    // The day's rows (the date) and the month's (the month and the next), each column touched,
    // or read into TicketRecords.
    Count countDay;
    Read readDay;
    Count countRange;
    Read readRange;
    QList<MonthVariant> monthVariants;
    // One ticket in a transaction of its own.
    std::function<void(const TicketRecord&)> insertTicket;
    // Figures of the backend's own, measured after the queries and before the appends, shown
    // between them.
    std::function<QList<Figure>()> ownFigures = [] {
        return QList<Figure>();
    };

    Clock queryClock;
    const char* dayFloorName;
    const char* rawDayName;
    const char* rangeFloorName;
    double dayGoal;
    double monthGoal;
    double appendGoal;
    const char* disagreement; // thrown when the store and the floors count different rows
};

// Prints the store's day and month queries and durable appends beside the floors, after checking
// that both find the same rows; returns the month's row count. The appended tickets, dated
// benchAppendDate(), are left for the caller to remove.
qsizetype printStoreFigures(TicketStore& store, const StoreFloors& floors, const BenchPeriod& period);
