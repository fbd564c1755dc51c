#pragma once

#include "platform/ByteChannel.h"

#include <QString>
#include <QtGlobal>

#include <optional>

#include <windows.h>

// The name of the printer installed in Windows that a device `printer:NAME` stands for; none for any
// other device.
std::optional<QString> spoolerPrinterName(const QString& path);

// A printer installed in Windows, sent its bytes as one document of the RAW datatype: the spooler
// hands them to the printer's port as they are. It is one-way: the spooler gives nothing back.
class SpoolerJob
{
    Q_DISABLE_COPY(SpoolerJob)

public:
    // Opens the printer and starts the document. Throws ByteChannel::Failure: Missing or Other.
    explicit SpoolerJob(const QString& printerName);
    // A document not ended is deleted with all it holds: nothing of it is printed.
    ~SpoolerJob();

    ByteChannel::Transfer write(const char* data, qint64 size);
    // Ends the document, which the spooler then prints.
    void end();
    // Once ended: the spooler's reason when it did not take the document; empty when it did.
    const QString& failure() const { return m_failure; }

private:
    HANDLE m_printer = nullptr;
    bool m_ended = false;
    QString m_failure;
};
