#pragma once

#include "support/HostTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>

// A CSV file read back by an independent reader, Python's csv module (strict, UTF-8, a byte order
// mark taken off first): every record's fields. Empty when the reader refuses the file.
inline QList<QStringList> readCsvWithPython(const QString& path)
{
    static const char* const script = "import csv, json, sys\n"
                                      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                      "    print(json.dumps(list(csv.reader(f, strict=True))))\n";
    QProcess python;
    python.start(HostTools::program(QStringLiteral("python3")),
                 {QStringLiteral("-c"), QString::fromLatin1(script), HostTools::path(path)});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        return {};
    }
    QList<QStringList> records;
    for (const QJsonValue& record : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : record.toArray()) {
            fields << field.toString();
        }
        records << fields;
    }
    return records;
}
