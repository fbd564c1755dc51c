/*
 * Turns a stored ticket into its signed code through ExitCode::sign(). A problem in the settings
 * is kept and thrown only when a code is asked for, so constructing a signer does not report it.
 * codeFor() does not look at isEnabled().
 */
#include "exitcheck/TicketSigner.h"

#include "core/Error.h"
#include "exitcheck/ExitCode.h"

TicketSigner::TicketSigner(ExitCodeConfig config)
    : m_config(std::move(config))
{}

QString TicketSigner::codeFor(qint64 serial, const TicketRecord& ticket) const
{
    if (!m_config.problem.isEmpty()) {
        throw Error(m_config.problem);
    }
    // An unknown id gives an empty key, so a missing key and an empty one end in the same error.
    const QByteArray key = m_config.keys.value(m_config.currentKeyId);
    if (key.isEmpty()) {
        throw Error(tr("The settings file \"%1\" turns exit codes on but has no exit key to sign them with "
                       "(ctprint-admin exit-key --generate makes one)")
                        .arg(m_config.settingsFile));
    }
    return ExitCode::sign({.keyId = m_config.currentKeyId,
                           .deskId = m_config.deskId,
                           .serial = serial,
                           .date = ticket.date,
                           .time = ticket.time},
                          key);
}
