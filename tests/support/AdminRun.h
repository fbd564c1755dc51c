#pragma once

#include "support/FileBytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of the real ctprint-admin program.
struct AdminRun
{
    int exitCode = -1; // -1 when it did not start or did not exit normally
    QByteArray out;
    QByteArray err;
};

// Standard input gets the input, then is closed.
AdminRun runAdmin(const QStringList& arguments, const QString& program, const QByteArray& input = {});
