#pragma once

#include <QProcess>
#include <QString>

// Another program holding an SQLCipher database's write lock: the sqlcipher tool inside
// BEGIN IMMEDIATE, until release() or its end.
class LockHolder
{
    Q_DISABLE_COPY(LockHolder)

public:
    LockHolder(const QString& path, const QString& password);
    ~LockHolder();

    // True once the lock is held.
    bool isHolding() const { return m_holding; }
    void release();

private:
    QProcess m_tool;
    bool m_holding = false;
};
