#pragma once

#include <QString>

#include <exception>
#include <functional>

class PrinterLineDevice;
class QObject;
class TicketRows;

// Prints the statistics receipt as one job: the heading with the shop name and the date text, four
// lines for each ticket from the first row to the last, then the total. Rows of a closed result
// set fail after the heading. A failure to open or draw it is thrown; `printed` gets the printer's
// answer once the receipt went out, which may be after this returns, while `context` exists.
void printStatisticsReceipt(PrinterLineDevice& device, const QString& shopName, const QString& dateText,
                            const QString& countText, TicketRows tickets, QObject* context,
                            std::function<void(std::exception_ptr refusal)> printed);
