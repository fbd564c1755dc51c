/*
 * Finds a function in a shared library by trying the candidate paths in order and returning the
 * first address found. The loader's complaints are collected on the way and appear together in the
 * Error thrown when no candidate serves.
 */
#include "app/ModuleLibrary.h"

#include "app/Error.h"
#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

QStringList moduleCandidates(const char* fileName)
{
    const QString folder = programFolder();
    const QString name = QString::fromUtf8(fileName);
    return {folder + QLatin1Char('/') + name, folder + QStringLiteral("/" CTPRINT_MODULE_FOLDER "/") + name};
}

void* loadModuleEntry(const QString& description, const char* fileName, const char* entryName)
{
    QStringList reasons;
    for (const QString& path : moduleCandidates(fileName)) {
        // A missing file adds no reason, so an empty list after the loop means that no candidate
        // existed.
        if (!QFileInfo::exists(path)) {
            continue;
        }
        // Resolved at once, so that a module out of step with the program fails here and not
        // at its first use.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons.append(QString::fromLocal8Bit(dlerror()));
            continue;
        }
        // The handle is dropped without dlclose on purpose: closing it could unmap the code that
        // entry points to.
        if (void* entry = dlsym(handle, entryName)) {
            return entry;
        }
        // Read before dlclose, which may replace the loader's message.
        reasons.append(QString::fromLocal8Bit(dlerror()));
        dlclose(handle);
    }
    if (reasons.isEmpty()) {
        reasons.append(QCoreApplication::translate("ModuleLibrary", "%1 is not installed")
                           .arg(QString::fromUtf8(fileName)));
    }
    throw Error(QCoreApplication::translate("ModuleLibrary", "%1 cannot be loaded: %2")
                    .arg(description, reasons.join(QStringLiteral("; "))));
}
