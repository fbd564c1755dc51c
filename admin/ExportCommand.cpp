#include "admin/ExportCommand.h"

#include "app/Error.h"
#include "app/Settings.h"
#include "store/TicketCsv.h"
#include "store/TicketStoreFactory.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

qint64 runExport(const QString& settingsPath, const QString& datePattern, const QString& platePattern,
                 const QString& outputPath, bool byteOrderMark)
{
    const std::unique_ptr<TicketStore> store = createTicketStore(Settings(settingsPath).databaseConfig());
    // As the statistics window does: no plate pattern means every plate.
    const QString plates = platePattern.isEmpty() ? QStringLiteral("%") : platePattern;
    if (outputPath.isEmpty()) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            throw Error(QStringLiteral("Cannot write to standard output: %1").arg(out.errorString()));
        }
        return exportTicketsCsv(*store, datePattern, plates, out, byteOrderMark);
    }
    // A file appears only once it is complete.
    QSaveFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Error(QStringLiteral("Cannot write the file \"%1\": %2").arg(outputPath, out.errorString()));
    }
    const qint64 tickets = exportTicketsCsv(*store, datePattern, plates, out, byteOrderMark);
    if (!out.commit()) {
        throw Error(QStringLiteral("Cannot write the file \"%1\": %2").arg(outputPath, out.errorString()));
    }
    return tickets;
}
