#include "print/EscPosPrinterTarget.h"

#include "app/Error.h"
#include "print/EscPosCommands.h"
#include "print/PrinterPort.h"
#include "print/RasterJobSurface.h"

EscPosPrinterTarget::EscPosPrinterTarget(PrinterConfig config)
    : m_config(std::move(config))
{}

void EscPosPrinterTarget::setWhileWaiting(std::function<void()> hook)
{
    m_whileWaiting = std::move(hook);
}

std::unique_ptr<PrintSurface> EscPosPrinterTarget::beginJob()
{
    if (!m_config.problem.isEmpty()) {
        throw Error(m_config.problem);
    }
    auto port = PrinterPort::open(m_config.device, m_whileWaiting);
    // A printer that does not answer is taken to be ready.
    const std::optional<quint8> status = port->askStatus(EscPos::paperStatusRequest());
    if (status && EscPos::reportsPaperOut(*status)) {
        throw Error(QStringLiteral("打印机缺纸"));
    }
    return std::make_unique<RasterJobSurface>(std::move(port), m_config.dots, m_config.cut);
}
