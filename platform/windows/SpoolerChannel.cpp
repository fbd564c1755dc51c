#include "platform/windows/SpoolerChannel.h"

#include "platform/windows/SystemError.h"

#include <algorithm>
#include <limits>
#include <string>

#include <winspool.h>

namespace {
[[noreturn]] void throwOpenFailure(DWORD error)
{
    using Cause = ByteChannel::Failure::Cause;
    throw ByteChannel::Failure(error == ERROR_INVALID_PRINTER_NAME ? Cause::Missing : Cause::Other,
                               windowsReason(error));
}
} // namespace

std::optional<QString> spoolerPrinterName(const QString& path)
{
    if (!path.startsWith(QLatin1String(ByteChannel::SpoolerPrinterPrefix), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    return path.mid(qsizetype(std::char_traits<char>::length(ByteChannel::SpoolerPrinterPrefix)));
}

SpoolerJob::SpoolerJob(const QString& printerName)
{
    // No name opens the print server itself, not a printer.
    if (printerName.isEmpty()) {
        throwOpenFailure(ERROR_INVALID_PRINTER_NAME);
    }
    std::wstring name = printerName.toStdWString();
    if (!OpenPrinterW(name.data(), &m_printer, nullptr)) {
        throwOpenFailure(GetLastError());
    }
    wchar_t document[] = L"ctprint receipt";
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W info{document, nullptr, datatype};
    if (StartDocPrinterW(m_printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        const DWORD error = GetLastError();
        ClosePrinter(m_printer);
        throwOpenFailure(error);
    }
    if (!StartPagePrinter(m_printer)) {
        const DWORD error = GetLastError();
        AbortPrinter(m_printer);
        ClosePrinter(m_printer);
        throwOpenFailure(error);
    }
}

SpoolerJob::~SpoolerJob()
{
    if (!m_ended) {
        AbortPrinter(m_printer);
    }
    ClosePrinter(m_printer);
}

ByteChannel::Transfer SpoolerJob::write(const char* data, qint64 size)
{
    DWORD written = 0;
    const DWORD chunk = DWORD(std::min<qint64>(size, std::numeric_limits<DWORD>::max()));
    if (!WritePrinter(m_printer, const_cast<char*>(data), chunk, &written)) {
        return {0, false, windowsReason(GetLastError())};
    }
    return {qint64(written), false, {}};
}

void SpoolerJob::end()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (!EndPagePrinter(m_printer) || !EndDocPrinter(m_printer)) {
        // A spooler that gives no reason has still deleted the job.
        const DWORD error = GetLastError();
        m_failure = windowsReason(error != ERROR_SUCCESS ? error : DWORD(ERROR_PRINT_CANCELLED));
        AbortPrinter(m_printer);
    }
}
