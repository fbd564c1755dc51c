#include "print/EscPosPrinterTarget.h"

#include "core/Error.h"
#include "print/EscPosCommands.h"
#include "print/PrinterPort.h"
#include "print/RasterJobSurface.h"

#include <QCoreApplication>

EscPosPrinterTarget::EscPosPrinterTarget(PrinterConfig config)
    : m_config(std::move(config))
{}

void EscPosPrinterTarget::setWhileWaiting(EventPump pump)
{
    m_whileWaiting = std::move(pump);
}

std::unique_ptr<PrintSurface> EscPosPrinterTarget::beginJob()
{
    if (!m_config.problem.isEmpty()) {
        throw Error(m_config.problem);
    }
    auto port = PrinterPort::open(m_config.device, m_whileWaiting);
    // A printer that does not answer is taken to be ready.
    const std::optional<quint8> status = port->askStatus(EscPos::paperStatusRequest());
    m_lastStatus = status;
    m_lastOneWay = !port->isTwoWay();
    if (status && EscPos::reportsPaperOut(*status)) {
        throw Error(QStringLiteral("打印机缺纸"));
    }
    return std::make_unique<RasterJobSurface>(std::move(port), m_config.dots, m_config.cut);
}

QString EscPosPrinterTarget::describe() const
{
    return QCoreApplication::translate("EscPosPrinterTarget", "the ESC/POS receipt printer %1")
        .arg(m_config.device);
}

QString EscPosPrinterTarget::paperStatus() const
{
    if (!m_lastStatus) {
        return {};
    }
    const std::optional<quint8> status = *m_lastStatus;
    if (m_lastOneWay) {
        return QCoreApplication::translate("EscPosPrinterTarget",
                                           "not asked: the connection to the printer is one-way");
    }
    if (!status) {
        return QCoreApplication::translate("EscPosPrinterTarget", "no answer to the paper status request");
    }
    const QString byte = QStringLiteral("0x%1").arg(*status, 2, 16, QLatin1Char('0'));
    if (EscPos::reportsPaperOut(*status)) {
        return QCoreApplication::translate("EscPosPrinterTarget", "out of paper (status %1)").arg(byte);
    }
    if (EscPos::reportsPaperNearEnd(*status)) {
        return QCoreApplication::translate("EscPosPrinterTarget", "paper near its end (status %1)").arg(byte);
    }
    return QCoreApplication::translate("EscPosPrinterTarget", "paper present (status %1)").arg(byte);
}
