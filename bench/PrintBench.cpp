/*
 * Prints one fixed ticket either as a raster job that stays in memory or as a PDF file. Both ways
 * go through printTicket and differ only in the device, so they draw the same receipt. The exit
 * code is signed once in the constructor, which keeps signing out of the prints themselves.
 */
#include "bench/PrintBench.h"

#include "exitcheck/TicketSigner.h"
#include "print/PdfFileTarget.h"
#include "print/PrinterPort.h"
#include "print/RasterJobSurface.h"
#include "receipts/TicketReceipt.h"

namespace {
const QString Shop = QStringLiteral("澄岚酒店");
const TicketRecord Ticket{QStringLiteral("1208"), QStringLiteral("京A12345"), QStringLiteral("王芳"),
                          QStringLiteral("2024-05-01"), QStringLiteral("08:30:15")};

// A 58 mm receipt printer that is never reached: the job is drawn and encoded, then dropped.
class UnsentRasterTarget : public PrintTarget
{
public:
    explicit UnsentRasterTarget(qsizetype& jobBytes)
        : m_jobBytes(jobBytes)
    {}

    QString describe() const override { return QStringLiteral("a receipt printer that is never reached"); }

    std::unique_ptr<PrintSurface> beginJob() override
    {
        struct Surface : RasterJobSurface
        {
            explicit Surface(qsizetype& jobBytes)
                : RasterJobSurface(nullptr, 384, PrinterConfig::Cut::None)
                , jobBytes(jobBytes)
            {}
            // Handing over only notes the job's size; the number reaches PrintBench through the
            // reference passed down by the target.
            void handOver() override { jobBytes = job().size(); }
            qsizetype& jobBytes;
        };
        return std::make_unique<Surface>(m_jobBytes);
    }

private:
    qsizetype& m_jobBytes;
};

// The code a desk signs for the ticket as a row of a large table.
TicketExitCode signedCode()
{
    ExitCodeConfig config;
    config.enabled = true;
    config.currentKeyId = QStringLiteral("K1");
    // The key is stored under the id named as current, so that the signer can find it.
    config.keys.insert(config.currentKeyId, QByteArray(32, 'k'));
    constexpr qint64 Serial = 1'234'567;
    // The serial is signed and also returned beside the code, so both uses must have the same
    // value.
    return {Serial, TicketSigner(config).codeFor(Serial, Ticket)};
}

void printTicket(PrinterLineDevice& device, const std::optional<TicketExitCode>& code)
{
    // The job is opened before anything is drawn on the device; the raster size is set only at the
    // hand-over, after the last line.
    PrintJob job(device);
    writeTicketReceipt(device, Shop, Ticket, code);
    job.handOver();
}
} // namespace

// m_jobBytes is declared last and gets its 0 after the raster target is built. That works because
// the target only keeps a reference to it and writes no size before a job is handed over.
PrintBench::PrintBench(const QDir& folder)
    : m_pdfFolder(folder.filePath(QStringLiteral("receipts")))
    , m_raster(std::make_unique<UnsentRasterTarget>(m_jobBytes))
    , m_pdf(std::make_unique<PdfFileTarget>(m_pdfFolder.path()))
    , m_code(signedCode())
{}

void PrintBench::rasterTicket(bool withCode)
{
    printTicket(m_raster, withCode ? std::optional(m_code) : std::nullopt);
}

void PrintBench::pdfTicket(bool withCode)
{
    printTicket(m_pdf, withCode ? std::optional(m_code) : std::nullopt);
}

void PrintBench::removePdfs()
{
    // The pattern leaves files with other names in the folder alone.
    for (const QString& name : m_pdfFolder.entryList({QStringLiteral("receipt-*.pdf")}, QDir::Files)) {
        m_pdfFolder.remove(name);
    }
}
