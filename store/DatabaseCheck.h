#pragma once

#include <QList>
#include <QString>

// One finding of a database check: what was looked at and whether it holds.
struct CheckFinding
{
    bool holds = false;
    QString text;
};

using CheckFindings = QList<CheckFinding>;
