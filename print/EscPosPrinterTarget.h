#pragma once

#include "core/PrinterConfig.h"
#include "print/PrintTarget.h"

#include <QtGlobal>

#include <optional>

// A receipt printer spoken to directly in ESC/POS, with no driver: a USB printer's device file, a
// network printer's socket://HOST:PORT, or on Windows a printer installed there (printer:NAME). Each job
// opens the printer and asks for its paper status before anything else happens, so that a printer that cannot
// be reached or has no paper fails the job at its start; the receipt is written whole at the hand-over.
class EscPosPrinterTarget : public PrintTarget
{
    Q_DISABLE_COPY(EscPosPrinterTarget)

public:
    explicit EscPosPrinterTarget(PrinterConfig config);

    // Throws the settings' problem, why the printer cannot be opened, or "打印机缺纸".
    std::unique_ptr<PrintSurface> beginJob() override;
    void setWhileWaiting(EventPump pump) override;
    QString describe() const override;
    QString paperStatus() const override;

private:
    PrinterConfig m_config;
    EventPump m_whileWaiting;
    // The answer to the paper status request of the last job begun (none: it did not answer).
    std::optional<std::optional<quint8>> m_lastStatus;
    // Whether that job's connection could not be asked at all.
    bool m_lastOneWay = false;
};
