#pragma once

// Tickets as a desk with exit codes issues them: stored, and their code signed with the settings'
// current key.

#include "core/Settings.h"
#include "exitcheck/ExitCode.h"
#include "exitcheck/TicketSigner.h"
#include "store/TicketStore.h"

#include <QDateTime>

// Turns exit codes on in the settings with a new key of this id as the current one.
inline void addExitKey(Settings& settings, const QString& keyId)
{
    settings.setValue(SettingsKey::ExitCode, QStringLiteral("true"));
    settings.setValue(SettingsKey::ExitKey, keyId);
    settings.setValue(SettingsKey::ExitKeysGroup.toString() + u'/' + keyId,
                      QString::fromLatin1(ExitCode::generateKey().toHex()));
}

// A ticket issued at this time (the desk clock's text).
inline TicketRecord ticketIssuedAt(const QString& room, const QString& plate, const QDateTime& issued)
{
    return {.room = room,
            .plate = plate,
            .attendant = QStringLiteral("王芳"),
            .date = issued.date().toString(QStringLiteral("yyyy-MM-dd")),
            .time = issued.time().toString(QStringLiteral("HH:mm:ss"))};
}

// Stores the ticket and gives its exit code.
inline QString storeSignedTicket(TicketStore& store, const Settings& settings, const TicketRecord& ticket)
{
    const std::unique_ptr<StagedTicket> staged = store.stageTicket(ticket);
    const qint64 serial = staged->rowId();
    staged->commit();
    return TicketSigner(settings.exitCodeConfig()).codeFor(serial, ticket);
}
