#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of its own, mounted for one test and unmounted after it: a disk that can be
// filled up or made read-only for real. Mounting needs root.
class SmallFilesystem
{
    Q_DISABLE_COPY(SmallFilesystem)

public:
    explicit SmallFilesystem(int kilobytes = 1024);
    ~SmallFilesystem();

    // Empty when mounted, else why it could not be.
    const QString& problem() const { return m_problem; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes every free byte; free() gives them back.
    void fill();
    void free();
    bool remount(bool readOnly);

private:
    QTemporaryDir m_dir;
    QString m_problem;
    bool m_mounted = false;
};
