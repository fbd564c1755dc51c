#pragma once

#include "store/TicketRecord.h"

class PrinterLineDevice;

// Writes the parking ticket's lines into the device's open job.
void writeTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket);

// Prints the parking ticket as one job of its own.
void printTicketReceipt(PrinterLineDevice& device, const QString& shopName, const TicketRecord& ticket);
