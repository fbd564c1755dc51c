#pragma once

#include <QString>

class PrinterLineDevice;
class TicketResultSet;

// Prints the statistics receipt as one job: the heading with the shop name and the date text, four
// lines for each ticket of the result set from its first row to its last, then the total. The walk
// leaves the result set's cursor on its last row; a closed result set fails after the heading.
void printStatisticsReceipt(PrinterLineDevice& device, const QString& shopName, const QString& dateText,
                            const QString& countText, TicketResultSet& tickets);
