#pragma once

#include "print/PrinterLineDevice.h"
#include "receipts/TicketReceipt.h"

// The parking ticket printed as one job of its own, without a store.
inline void printTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket)
{
    PrintJob job(device);
    writeTicketReceipt(device, shopName, ticket);
    job.handOver();
}
