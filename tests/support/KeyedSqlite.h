#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3;

// A plain SQLCipher connection beside the store's, keyed the same way: another program on the
// same file. Failures are thrown as Error with SQLite's message.
class KeyedSqlite
{
    Q_DISABLE_COPY(KeyedSqlite)

public:
    explicit KeyedSqlite(const QString& path, const QString& password);
    ~KeyedSqlite();

    void execute(const QString& sql);
    // Every row's columns joined by '|', after binding the parameters as text.
    QStringList query(const QString& sql, const QStringList& parameters = {});

private:
    sqlite3* m_db = nullptr;
};
