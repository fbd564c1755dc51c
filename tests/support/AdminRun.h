#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of the real ctprint-admin program.
struct AdminRun
{
    int exitCode = -1; // -1 when it did not exit normally
    QByteArray out;
    QByteArray err;
};

AdminRun runAdmin(const QStringList& arguments, const QString& program);

// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
