#include "core/ModuleLibrary.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

QString moduleFileName(const char* name)
{
    return QStringLiteral(CTPRINT_MODULE_PREFIX "ctprint-%1" CTPRINT_MODULE_SUFFIX)
        .arg(QString::fromUtf8(name));
}

QStringList moduleCandidates(const QString& fileName)
{
    const QString folder = programFolder();
    return {folder + QLatin1Char('/') + fileName,
            folder + QStringLiteral("/" CTPRINT_MODULE_FOLDER "/") + fileName};
}

void* loadModuleEntry(const QString& description, const char* name)
{
    const QString fileName = moduleFileName(name);
    const QByteArray entryName = "ctprint_" + QByteArray(name) + "_module";
    QStringList reasons;
    for (const QString& path : moduleCandidates(fileName)) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QLibrary library(path);
        // Resolved at once, so that a module out of step with the program fails here and not
        // at its first use.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            reasons.append(library.errorString());
            continue;
        }
        if (QFunctionPointer entry = library.resolve(entryName.constData())) {
            return reinterpret_cast<void*>(entry);
        }
        reasons.append(QCoreApplication::translate("ModuleLibrary", "%1 has no entry point %2")
                           .arg(path, QString::fromLatin1(entryName)));
        library.unload();
    }
    if (reasons.isEmpty()) {
        reasons.append(QCoreApplication::translate("ModuleLibrary", "%1 is not installed").arg(fileName));
    }
    throw Error(QCoreApplication::translate("ModuleLibrary", "%1 cannot be loaded: %2")
                    .arg(description, reasons.join(QStringLiteral("; "))));
}
