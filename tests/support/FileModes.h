#pragma once

// A file's POSIX mode as the tests set and check it, and its forms on Windows, where Qt's permissions
// stand for neither the access list nor the rights the program gives: the privacy is judged there by
// the program's own reading of the access list.

#include "platform/SecretFile.h"
#include "support/HostTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace FileModes {
// The mode, without Qt's duplicate bits for the user.
inline QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile::permissions(path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

constexpr QFileDevice::Permissions GroupBits =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
constexpr QFileDevice::Permissions OthersBits =
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The command the messages give to make the file private to its owner.
inline QString makePrivateCommand(const QString& path)
{
#ifdef Q_OS_WIN
    return QStringLiteral("icacls \"%1\" /inheritance:r /grant:r \"%USERNAME%\":F")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
#else
    return QStringLiteral("chmod 600 ") + path;
#endif
}

// Why the file cannot be given the mode here; empty when it can. Under Wine a file's access list
// stands for its Unix mode (the others' bits for Everyone's entry, the group's for none), and Wine
// writes no access list back to the mode: the mode is set through the Unix path.
inline QString cannotSetModeHere(QFileDevice::Permissions mode)
{
#ifdef Q_OS_WIN
    if (!HostTools::wineUnixFileName()) {
        return QStringLiteral("a POSIX mode stands for a file's access list only under Wine");
    }
    // Others' rights open the file whatever the group's.
    if ((mode & GroupBits) && !(mode & OthersBits)) {
        return QStringLiteral("Wine gives a file's group no entry in its access list");
    }
#else
    Q_UNUSED(mode)
#endif
    return {};
}

// Gives the file the mode, where cannotSetModeHere() is empty.
inline bool setMode(const QString& path, QFileDevice::Permissions mode)
{
#ifdef Q_OS_WIN
    uint octal = 0;
    const QFileDevice::Permission bits[] = {
        QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner,
        QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
        QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther};
    for (const QFileDevice::Permission bit : bits) {
        octal = (octal << 1) | ((mode & bit) ? 1 : 0);
    }
    // Under Wine, QProcess starts the Linux tool but does not see it finish: its effect is waited for.
    if (!QProcess::startDetached(HostTools::program(QStringLiteral("chmod")),
                                 {QString::number(octal, 8), HostTools::path(path)})) {
        return false;
    }
    const bool othersMay = mode & (QFileDevice::ReadOther | QFileDevice::WriteOther);
    return QTest::qWaitFor([&] { return SecretFile::keepsSecret(path, QString()) != othersMay; }, 10000);
#else
    return QFile::setPermissions(path, mode);
#endif
}
} // namespace FileModes

// Gives the file the mode, or skips the case where that cannot be done (on Windows, outside Wine or
// with the group's bits and not the others').
#define SET_FILE_MODE(path, mode)                                                                            \
    do {                                                                                                     \
        if (const QString reason = FileModes::cannotSetModeHere(mode); !reason.isEmpty()) {                  \
            QSKIP(qPrintable(reason));                                                                       \
        }                                                                                                    \
        QVERIFY2(FileModes::setMode((path), (mode)), qPrintable(path));                                      \
    } while (false)

// The file or folder has the mode, one private to its owner; on Windows, where Qt's permissions do
// not show the access list, the access list lets in no one else.
#ifdef Q_OS_WIN
#define COMPARE_PRIVATE_MODE(path, mode)                                                                     \
    do {                                                                                                     \
        static_cast<void>(mode);                                                                             \
        QVERIFY2(SecretFile::keepsSecret((path), QString()),                                                 \
                 qPrintable((path) + QStringLiteral(" is open to others")));                                 \
    } while (false)
#else
#define COMPARE_PRIVATE_MODE(path, mode) QCOMPARE(FileModes::modeOf(path), (mode))
#endif
