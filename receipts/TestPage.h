#pragma once

#include <QDateTime>
#include <QString>

class PrinterLineDevice;

// Writes the test page into the device's open job: where the job goes, the printable width in
// the device's dots with a ruler across it, a line of Chinese and one of digits, and the paper
// status the printer gave when the job began. The font size is left as the previous job left it,
// so that the next receipt's top margin comes out as it would have.
void writeTestPage(PrinterLineDevice& device, const QString& shopName, const QDateTime& printedAt);

// The ruler's first `columns` characters: a mark every 5 columns, the tens digit every 10.
QString rulerText(int columns);
