#pragma once

#include <QString>
#include <QStringList>

class Settings;

// The exit keys a settings file holds, ExitKeys/ID = the key's hex, and the current one's id in
// Ticket/ExitKey. Ids are "K1", "K2", ...: a new key takes the number after the highest there is, so
// that an id, once retired, never names another key. Read from the file as it stands, whatever its
// privacy: it is the writes that refuse a file others may read.
class ExitKeys
{
public:
    static constexpr QStringView IdPrefix = u"K";

    explicit ExitKeys(Settings& settings);

    // In the order they were made.
    QStringList ids() const;
    QString currentId() const;
    // The key's hex; throws when the settings have no key of this id.
    QString hex(const QString& id) const;

    // Stores a new random key under the next id and makes it the current one; returns its id. Refuses
    // a file others may read, as it refuses to store the database password there.
    QString generate();
    // Removes a key that is not the current one.
    void retire(const QString& id);

private:
    void refuseUnknown(const QString& id) const;

    Settings& m_settings;
};
