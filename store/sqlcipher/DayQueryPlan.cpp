#include "store/sqlcipher/DayQueryPlan.h"

#include <algorithm>

namespace {
// rowid is the issue order, in which the day query returns its rows.
constexpr const char* DayQuerySelect = "SELECT rowid,房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE ";
} // namespace

qsizetype likePrefixSize(QByteArrayView pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = pattern.at(i);
        if (c == '%' || c == '_' || c == '\0') {
            return i;
        }
        const QByteArrayView rest = pattern.sliced(i);
        if (rest.size() >= 3 && rest.startsWith("\xEF\xBF") && uchar(rest.at(2)) >= 0xBD) {
            return i;
        }
    }
    return pattern.size();
}

DayQueryPlan planDayQuery(const QByteArray& datePattern, const QByteArray& platePattern)
{
    DayQueryPlan plan;
    plan.anyPlate = !platePattern.isEmpty() &&
                    std::all_of(platePattern.cbegin(), platePattern.cend(), [](char c) { return c == '%'; });
    const qsizetype prefixSize = likePrefixSize(datePattern);
    if (prefixSize == 0) {
        return plan;
    }
    const QByteArray prefix = datePattern.left(prefixSize);
    plan.from = prefix.toUpper();
    plan.until = prefix.toLower();
    // UTF-8 has no byte 0xFF: the last byte can always be raised. After '@' comes 'A', which
    // NOCASE reads as 'a', so that range holds more than the prefix's texts.
    const char last = plan.until.back();
    plan.until.back() = char(last + 1);
    const QByteArrayView rest = QByteArrayView(datePattern).sliced(prefixSize);
    const bool onePercentLast = rest.startsWith('%') && (rest.size() == 1 || rest.at(1) == '\0');
    plan.date = onePercentLast && last != '@' ? DateSearch::PrefixRange : DateSearch::PrefixRangeAndLike;
    return plan;
}

DayPatterns::DayPatterns(const QString& datePattern, const QString& platePattern)
    : date(datePattern.toUtf8())
    , plate(platePattern.toUtf8())
    , plan(planDayQuery(date, plate))
{}

QList<QByteArray> dayQueryParts(DateSearch date, bool anyPlate)
{
    // A plate pattern of only "%" matches any plate but NULL, which the reading loop skips: that
    // costs less there than a test in the statement.
    const QByteArray plate = anyPlate ? QByteArray() : QByteArray(" AND +车牌号 LIKE ?2");
    const QByteArray select = DayQuerySelect;
    const QByteArray blobRange =
        select + "日期 >= CAST(?3 AS BLOB) AND 日期 < CAST(?4 AS BLOB) AND +日期 LIKE ?1" + plate;
    switch (date) {
    case DateSearch::PrefixRange:
        return {select + "日期 >= ?3 AND 日期 < ?4" + plate, blobRange};
    case DateSearch::PrefixRangeAndLike:
        return {select + "日期 >= ?3 AND 日期 < ?4 AND +日期 LIKE ?1" + plate, blobRange};
    case DateSearch::Scan:
        break;
    }
    return {select + "+日期 LIKE ?1" + plate};
}

QByteArray dayQueryStatement(const QString& datePattern, const QString& platePattern)
{
    const DayQueryPlan plan = planDayQuery(datePattern.toUtf8(), platePattern.toUtf8());
    return dayQueryParts(plan.date, plan.anyPlate).join(" UNION ALL ");
}
