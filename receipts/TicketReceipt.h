#pragma once

#include "store/TicketRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

class PrinterLineDevice;

// The exit code a ticket carries: its serial (the stored row id) and the signed code a gate scans.
struct TicketExitCode
{
    qint64 serial;
    QString payload;
};

// Writes the parking ticket's lines into the device's open job. With an exit code, the serial's
// line "票号" and the code's QR code follow the last line, before the closing dots.
void writeTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                        const std::optional<TicketExitCode>& code = std::nullopt);

// A copy of a stored ticket: the ticket's lines with one more line after the time, "补打" and the
// time of the reprint, so that a copy never passes for the original. The exit code, when given, is
// the ticket's own and follows that line; the gate lets each ticket out once, copy or not.
void writeReprintReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                         const QDateTime& reprintedAt,
                         const std::optional<TicketExitCode>& code = std::nullopt);

// The serial's line of a ticket with an exit code.
QString serialLine(qint64 serial);

// The reprint line of a copy made at that time.
QString reprintLine(const QDateTime& reprintedAt);
