#pragma once

#include <QFile>
#include <QString>

// A file written whole or not at all and readable by its owner alone from the moment it exists:
// written under a temporary name beside the target, created owner-only, then synced and renamed
// over the target. QSaveFile would create a new file with the umask's mode and keep an old file's
// mode.
class PrivateSaveFile
{
    Q_DISABLE_COPY(PrivateSaveFile)

public:
    // Creates the temporary file; throws Error when it cannot.
    explicit PrivateSaveFile(QString path);
    // Removes the temporary file unless it was committed.
    ~PrivateSaveFile();

    // Opened unbuffered, so that a failed write reports the system's reason.
    QIODevice& device() { return m_file; }
    // Puts the file in the target's place; throws Error when it cannot.
    void commit();

private:
    QString cannotWrite(const QString& reason) const;

    QString m_path;
    QFile m_file;
    bool m_committed = false;
};
