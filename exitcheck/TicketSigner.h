#pragma once

#include "core/ExitCodeConfig.h"
#include "store/TicketRecord.h"

#include <QCoreApplication>
#include <QString>

// Signs the exit codes of the tickets this desk prints, when the settings turn them on.
class TicketSigner
{
    Q_DECLARE_TR_FUNCTIONS(TicketSigner)

public:
    explicit TicketSigner(ExitCodeConfig config);

    bool isEnabled() const { return m_config.enabled; }
    // The code of the stored ticket with this serial. Throws when the settings have a problem or
    // no current key to sign with.
    QString codeFor(qint64 serial, const TicketRecord& ticket) const;

private:
    ExitCodeConfig m_config;
};
