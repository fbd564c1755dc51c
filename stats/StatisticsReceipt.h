#pragma once

#include <QString>

class PrinterLineDevice;
class TicketRows;

// Prints the statistics receipt as one job: the heading with the shop name and the date text, four
// lines for each ticket from the first row to the last, then the total. Rows of a closed result
// set fail after the heading.
void printStatisticsReceipt(PrinterLineDevice& device, const QString& shopName, const QString& dateText,
                            const QString& countText, TicketRows tickets);
