#pragma once

#include "store/TicketRecord.h"

class PrinterLineDevice;

// Writes the parking ticket's lines into the device's open job.
void writeTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket);
