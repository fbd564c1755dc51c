#include "admin/ExportCommand.h"

#include "core/Error.h"
#include "core/FolderSync.h"
#include "core/Settings.h"
#include "platform/FilePermissions.h"
#include "platform/FileSync.h"
#include "store/TicketCsv.h"
#include "store/TicketStoreFactory.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

namespace {
QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write the file \"%1\": %2").arg(path, reason);
}

// The rights a file made with the user's umask gets, instead of the temporary file's owner-only.
void giveUsualMode(QFile& file)
{
    if (const QString reason = giveDefaultPermissions(file); !reason.isEmpty()) {
        throw Error(cannotWrite(file.fileName(), reason));
    }
}
} // namespace

qint64 runExport(const QString& settingsPath, const QString& datePattern, const QString& platePattern,
                 const QString& outputPath, bool byteOrderMark, bool replace)
{
    const QFileInfo target(outputPath);
    if (!outputPath.isEmpty() && !replace && (target.exists() || target.isSymLink())) {
        throw Error(
            QStringLiteral("The file \"%1\" already exists; export --force replaces it").arg(outputPath));
    }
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

    // Written under a name of its own beside the file, which it takes only once it is complete.
    // The temporary file is gone before the name is renamed: Windows renames no file a handle holds.
    const QString partialPath = [&] {
        QTemporaryFile partial(target.absoluteFilePath() + QStringLiteral(".partial-XXXXXX"));
        partial.setAutoRemove(false);
        if (!partial.open()) {
            throw Error(cannotWrite(outputPath, partial.errorString()));
        }
        return partial.fileName();
    }();
    auto removePartial = qScopeGuard([&] { QFile::remove(partialPath); });

    QFile out(partialPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Error(cannotWrite(outputPath, out.errorString()));
    }
    const qint64 tickets = exportTicketsCsv(*store, datePattern, plates, out, byteOrderMark);
    giveUsualMode(out);
    if (const QString reason = syncFileData(out); !reason.isEmpty()) {
        throw Error(cannotWrite(outputPath, reason));
    }
    out.close();
    if (replace) {
        if (const QString reason = replaceFile(partialPath, outputPath); !reason.isEmpty()) {
            throw Error(cannotWrite(outputPath, reason));
        }
    } else if (QFile renamed(partialPath); !renamed.rename(outputPath)) {
        // Qt renames without replacing a file that appeared meanwhile.
        throw Error(cannotWrite(outputPath, renamed.errorString()));
    }
    removePartial.dismiss();
    syncFolderOf(target.absoluteFilePath());
    return tickets;
}

AdminCommand exportCommand()
{
    return {
        QStringLiteral("export"),
        QStringLiteral("--date PATTERN [--plate PATTERN] [--output FILE [--force]] [--no-bom]"),
        QStringLiteral("write the tickets as CSV for a spreadsheet"),
        QStringLiteral(
            "Writes the stored tickets whose date and plate match the patterns as CSV (RFC 4180, "
            "UTF-8 with a byte order mark), streamed however many there are, to standard output or "
            "to a new file, and then says how many it wrote there. The patterns are the statistics "
            "window's: % stands for any run of characters, _ for one."),
        {QCommandLineOption(QStringLiteral("date"),
                            QStringLiteral("the date pattern, such as 2026-12-01 or 2026-12%"),
                            QStringLiteral("PATTERN")),
         QCommandLineOption(QStringLiteral("plate"),
                            QStringLiteral("the plate pattern (default: every plate)"),
                            QStringLiteral("PATTERN")),
         QCommandLineOption(QStringLiteral("output"),
                            QStringLiteral("write to this file instead of standard output; an existing "
                                           "file is refused"),
                            QStringLiteral("FILE")),
         QCommandLineOption(QStringLiteral("force"),
                            QStringLiteral("with --output: replace the file when it exists")),
         QCommandLineOption(QStringLiteral("no-bom"), QStringLiteral("no UTF-8 byte order mark"))},
        [](const CommandLine& line) {
            line.expectArguments(0, QStringLiteral("export takes no arguments"));
            if (!line.isSet(QStringLiteral("date"))) {
                throw UsageError(QStringLiteral("export needs --date PATTERN"));
            }
            const QString output = line.value(QStringLiteral("output"));
            const bool replace = line.isSet(QStringLiteral("force"));
            if (replace && !line.isSet(QStringLiteral("output"))) {
                throw UsageError(QStringLiteral("--force goes with --output FILE"));
            }
            const bool existed = QFileInfo::exists(output);
            const qint64 tickets = runExport(line.settingsPath, line.value(QStringLiteral("date")),
                                             line.value(QStringLiteral("plate")), output,
                                             !line.isSet(QStringLiteral("no-bom")), replace);
            if (!output.isEmpty()) {
                report(QStringLiteral("Exported %1 tickets to %2%3")
                           .arg(QString::number(tickets), output,
                                existed ? QStringLiteral(", replacing the file that was there") : QString()));
            }
            return 0;
        }};
}
