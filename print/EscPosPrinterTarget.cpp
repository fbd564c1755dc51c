#include "print/EscPosPrinterTarget.h"

#include "app/Error.h"
#include "print/EscPosCommands.h"
#include "print/PrinterPort.h"
#include "print/RasterJobSurface.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// Repaints and the like go on while the desk waits for the printer on its own thread. User input
// waits, so that no second receipt starts in the middle of this one.
void keepWindowsPainted()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
} // namespace

EscPosPrinterTarget::EscPosPrinterTarget(PrinterConfig config)
    : m_config(std::move(config))
{}

std::unique_ptr<PrintSurface> EscPosPrinterTarget::beginJob()
{
    if (!m_config.problem.isEmpty()) {
        throw Error(m_config.problem);
    }
    auto port = PrinterPort::open(m_config.device, keepWindowsPainted);
    // A printer that does not answer is taken to be ready.
    const std::optional<quint8> status = port->askStatus(EscPos::paperStatusRequest());
    if (status && EscPos::reportsPaperOut(*status)) {
        throw Error(QStringLiteral("打印机缺纸"));
    }
    return std::make_unique<RasterJobSurface>(std::move(port), m_config.dots, m_config.cut);
}
