#pragma once

#include "stats/TicketExport.h"
#include "stats/TicketReprint.h"
#include "stats/TicketResultSet.h"

#include <QScopedPointer>
#include <QWidget>

class PrinterLineDevice;
class QAction;
class QMenu;
class TicketSigner;
class TicketStore;

namespace Ui {
class TFormXiaoShouSum;
} // namespace Ui

// The daily statistics window: lists the stored tickets whose date and plate match the typed
// patterns, shows how many there are and prints them as the statistics receipt. A grid row's
// context menu reprints its ticket, exports the grid's rows as CSV or prints a test page. It is created
// hidden; closing it only hides it.
class CTPRINT_DESK_API TFormXiaoShouSum : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TFormXiaoShouSum)

public:
    // The store connection, the printer device and the signer of the reprints' exit codes must
    // outlive the window; the shop name heads the statistics receipt.
    TFormXiaoShouSum(TicketStore& connection, QString shopName, PrinterLineDevice& printer,
                     const TicketSigner& signer, QWidget* parent = nullptr);
    ~TFormXiaoShouSum() override;

    // Shows the hidden window; a shown one is brought forward as it is (a minimised one stays so).
    void showOrRaise();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FlatEdit2KeyDown(int key);
    void FlatEdit3KeyDown(int key);
    void FlatSpeedButton2Click();
    void FlatSpeedButton3Click();
    void ReprintItemClick();
    void ExportCsvItemClick();
    // Through the printer the receipts use; nothing is stored.
    void TestPageItemClick();
    // Says in the window's status line that an action worked (a reprint once the printer has its
    // copy, an export once its file is in place) and where its result went.
    void reportDone(const QString& line);

    // Opens the grid's context menu for this row (-1: no row) at this place on the screen.
    void popUpGridMenu(int row, const QPoint& globalPos);

    void applyDesignMetrics();
    void setUpGrid();
    void followCursor(int row);

    QScopedPointer<Ui::TFormXiaoShouSum> m_ui;
    TicketStore& m_connection;
    const QString m_shopName;
    PrinterLineDevice& m_printer;
    TicketResultSet ADOQuery1;
    TicketReprint m_reprint;
    TicketExport m_export;
    QMenu* PopupMenu1;
    QAction* ReprintItem;
    QAction* ExportCsvItem;
    QAction* TestPageItem;
    // The row id of the ticket the context menu was opened on; -1 for none.
    qint64 m_menuTicket = -1;
    bool m_shownBefore = false;
};
