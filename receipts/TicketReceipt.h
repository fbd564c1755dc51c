#pragma once

#include "store/TicketRecord.h"

#include <QDateTime>

class PrinterLineDevice;

// Writes the parking ticket's lines into the device's open job.
void writeTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket);

// A copy of a stored ticket: the ticket's lines with one more line, "补打" and the time of the
// reprint, before the closing dots, so that a copy never passes for the original.
void writeReprintReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket,
                         const QDateTime& reprintedAt);

// The reprint line of a copy made at that time.
QString reprintLine(const QDateTime& reprintedAt);
