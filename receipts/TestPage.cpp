#include "receipts/TestPage.h"

#include "print/PrinterLineDevice.h"

#include <QCoreApplication>

namespace {
// The longest ruler that fits the printable width in the current font.
QString fittedRuler(const PrinterLineDevice& device)
{
    // Far more than any receipt printer's width takes, so that the search ends.
    constexpr int MaxColumns = 1000;
    int columns = 1;
    while (columns < MaxColumns &&
           device.textExtent(rulerText(columns + 1)).width() <= device.printableWidth()) {
        ++columns;
    }
    return rulerText(columns);
}
} // namespace

QString rulerText(int columns)
{
    QString ruler;
    ruler.reserve(columns);
    for (int column = 1; column <= columns; ++column) {
        if (column % 10 == 0) {
            ruler.append(QChar(u'0' + column / 10 % 10));
        } else {
            ruler.append(column % 5 == 0 ? u'+' : u'-');
        }
    }
    return ruler;
}

void writeTestPage(PrinterLineDevice& device, const QString& shopName, const QDateTime& printedAt)
{
    const int previousSize = device.pointSize();
    const QString status = device.target().paperStatus();
    const QString paper = status.isEmpty() ? QCoreApplication::translate("TestPage", "not reported") : status;
    device.setSize(12);
    device.writeLine(QCoreApplication::translate("TestPage", "Test page"));
    device.setSize(10);
    device.writeLine(shopName);
    device.setSize(9);
    device.writeLine(QCoreApplication::translate("TestPage", "Printer: %1").arg(device.target().describe()));
    device.writeLine(
        QCoreApplication::translate("TestPage", "Printable width: %1 dots").arg(device.printableWidth()));
    device.writeLine(fittedRuler(device));
    device.setSize(12);
    device.writeLine(QStringLiteral("中文：停车票据打印测试"));
    device.writeLine(QStringLiteral("0123456789"));
    device.setSize(9);
    device.writeLine(QCoreApplication::translate("TestPage", "Paper: %1").arg(paper));
    device.writeLine(QCoreApplication::translate("TestPage", "Printed %1")
                         .arg(printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    device.writeLine(QStringLiteral(" "));
    device.setSize(previousSize);
}
