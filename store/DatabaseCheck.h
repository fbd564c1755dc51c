#pragma once

#include <QList>
#include <QString>

// One finding of a database check: what was looked at and whether it holds.
struct CheckFinding
{
    bool holds = false;
    QString text;
    // Holds, yet is worth a look: shown as a warning, which says nothing against the database's health.
    bool notable = false;
};

using CheckFindings = QList<CheckFinding>;

namespace DatabaseCheck {
// The exits table's findings, the same for every backend. Neither a missing table (made at the first
// exit) nor exits whose tickets were removed after the car left make the database unhealthy.
inline CheckFindings exitFindings(bool hasTable, qint64 exits, qint64 withoutTicket)
{
    if (!hasTable) {
        return {{true, QStringLiteral(
                           "no exits recorded yet (table xiaoshou_chuchang is made at the first exit)")}};
    }
    CheckFindings findings{{true, QStringLiteral("table xiaoshou_chuchang is present, %1 exits recorded")
                                      .arg(QString::number(exits))}};
    if (withoutTicket == 0) {
        findings.append({true, QStringLiteral("0 exits have no ticket")});
    } else {
        findings.append(
            {true,
             QStringLiteral("%1 exits have no ticket (their tickets were removed after the car left)")
                 .arg(QString::number(withoutTicket)),
             true});
    }
    return findings;
}
} // namespace DatabaseCheck
