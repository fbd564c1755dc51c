#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstddef>

// SQLite plans `column LIKE ?` again whenever the bound pattern changes, since its LIKE
// optimization depends on the value. The day query does that optimization itself instead, with
// statements planned once: "+" keeps each LIKE out of SQLite's own, and the date pattern's index
// range is bound as parameters.

// How the statement finds a date pattern's rows.
enum class DateSearch
{
    // The pattern is a literal prefix and one "%": the prefix's range holds exactly the texts that
    // match, as in SQLite's own plan.
    PrefixRange,
    // The prefix's range holds every match; LIKE picks them out.
    PrefixRangeAndLike,
    // No literal prefix: every row is read.
    Scan,
};

// Where a LIKE pattern's literal prefix ends: at its first wildcard, at a NUL, where LIKE ends
// the pattern, or at a U+FFFD, U+FFFE or U+FFFF, which LIKE all reads as U+FFFD, so that each
// matches the others.
qsizetype likePrefixSize(QByteArrayView pattern);

struct DayQueryPlan
{
    DateSearch date = DateSearch::Scan;
    // A plate pattern of only "%" matches every plate that is not NULL.
    bool anyPlate = false;
    // The range of 日期 that holds every match of the prefix. 日期 is NOCASE, which compares ASCII
    // letters folded to lower case, then bytes: the range runs from the prefix in upper case to
    // the prefix in lower case with its last byte raised. Compared as BLOBs, byte by byte, the same
    // bounds hold the BLOBs whose bytes LIKE reads as a match.
    QByteArray from;
    QByteArray until;

    // Which of the six ways to run the query this is: one pair of parts for each date search, for
    // a plate pattern of only "%" and for any other.
    std::size_t statementIndex() const { return std::size_t(date) * 2 + (anyPlate ? 1 : 0); }
};

DayQueryPlan planDayQuery(const QByteArray& datePattern, const QByteArray& platePattern);

// A day query's patterns in the UTF-8 the statements bind, with the plan they give.
struct DayPatterns
{
    DayPatterns(const QString& datePattern, const QString& platePattern);

    QByteArray date;
    QByteArray plate;
    DayQueryPlan plan;
};

// The day query's parts, run one after the other: the TEXT dates of a prefix's range, then its
// BLOB dates (a seek that finds nothing in a desk's own database). Two statements cost less than
// one UNION ALL of both. The date pattern is ?1, the plate pattern ?2, the range ?3 to ?4.
QList<QByteArray> dayQueryParts(DateSearch date, bool anyPlate);

// The day query for these patterns as one statement (the store runs its parts one after the
// other), with the date pattern as ?1 and the plate pattern as ?2; a date pattern with a literal
// prefix is served by the date index, whose range is bound as ?3 and ?4.
QByteArray dayQueryStatement(const QString& datePattern, const QString& platePattern);
