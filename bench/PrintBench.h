#pragma once

#include "print/PrinterLineDevice.h"
#include "receipts/TicketReceipt.h"

#include <QDir>
#include <QtGlobal>

// One parking ticket printed two ways for the benchmark: drawn at 203 dpi and encoded as the
// ESC/POS raster job a receipt printer gets (nothing sent), and written as a PDF receipt file; each
// with or without its exit code.
class PrintBench
{
    Q_DISABLE_COPY(PrintBench)

public:
    explicit PrintBench(const QDir& folder);

    void rasterTicket(bool withCode = false);
    void pdfTicket(bool withCode = false);
    // The PDF files written so far are removed.
    void removePdfs();

    // The last raster job's size in bytes, once rasterTicket has run.
    qsizetype rasterJobBytes() const { return m_jobBytes; }

private:
    QDir m_pdfFolder;
    PrinterLineDevice m_raster;
    PrinterLineDevice m_pdf;
    TicketExitCode m_code;
    qsizetype m_jobBytes = 0;
};
