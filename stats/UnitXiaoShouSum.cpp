#include "stats/UnitXiaoShouSum.h"
#include "ui_UnitXiaoShouSum.h"

#include "core/ApplicationTitle.h"
#include "gui/DesignScale.h"
#include "gui/FileDialog.h"
#include "gui/Guard.h"
#include "gui/MessageBox.h"
#include "gui/OuterSizeKeeper.h"
#include "print/PrinterLineDevice.h"
#include "receipts/TestPage.h"
#include "stats/RecordIndicator.h"
#include "stats/StatisticsReceipt.h"
#include "store/TicketRecord.h"
#include "store/TicketStore.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>

namespace {
// The window definition is laid out for a window font 20 pixels high.
constexpr int DesignTextHeight = 20;
constexpr QSize DesignWindowSize{760, 618};
constexpr int DesignColumnWidths[] = {130, 150, 130, 100, 80};

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keyboard's way to a context menu besides the menu key, which Qt may leave to the widget.
bool opensContextMenu(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}
} // namespace

TFormXiaoShouSum::TFormXiaoShouSum(TicketStore& connection, QString shopName, PrinterLineDevice& printer,
                                   const TicketSigner& signer, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::TFormXiaoShouSum)
    , m_connection(connection)
    , m_shopName(std::move(shopName))
    , m_printer(printer)
    , ADOQuery1(QStringLiteral("ADOQuery1"), this)
    , m_reprint(connection, printer, signer)
    , m_export(connection)
    , PopupMenu1(new QMenu(this))
    , ReprintItem(PopupMenu1->addAction(QStringLiteral("补打小票")))
    , ExportCsvItem(PopupMenu1->addAction(QStringLiteral("导出CSV…")))
    , TestPageItem(PopupMenu1->addAction(QStringLiteral("打印测试页")))
{
    ADOQuery1.setObjectName(ADOQuery1.name());
    m_ui->setupUi(this);
    // Resizable, but with no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The desk's window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_ui->scrollArea->viewport()->setBackgroundRole(QPalette::Window);
    m_ui->scrollArea->viewport()->setAutoFillBackground(true);
    setUpGrid();
    applyDesignMetrics();

    m_ui->FlatEdit2->installEventFilter(this);
    m_ui->FlatEdit3->installEventFilter(this);
    connectGuarded(m_ui->FlatSpeedButton2, &QAbstractButton::clicked, this,
                   &TFormXiaoShouSum::FlatSpeedButton2Click);
    connectGuarded(m_ui->FlatSpeedButton3, &QAbstractButton::clicked, this,
                   &TFormXiaoShouSum::FlatSpeedButton3Click);

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // A popup is a window of its own and does not take its parent's font.
    PopupMenu1->setFont(font());
    ReprintItem->setObjectName(QStringLiteral("ReprintItem"));
    ExportCsvItem->setObjectName(QStringLiteral("ExportCsvItem"));
    TestPageItem->setObjectName(QStringLiteral("TestPageItem"));
    connectGuarded(ReprintItem, &QAction::triggered, this, &TFormXiaoShouSum::ReprintItemClick);
    connectGuarded(ExportCsvItem, &QAction::triggered, this, &TFormXiaoShouSum::ExportCsvItemClick);
    connectGuarded(TestPageItem, &QAction::triggered, this, &TFormXiaoShouSum::TestPageItemClick);
    m_ui->DBGrid1->installEventFilter(this);
    m_ui->DBGrid1->viewport()->installEventFilter(this);
}

TFormXiaoShouSum::~TFormXiaoShouSum() = default;

void TFormXiaoShouSum::showOrRaise()
{
    if (isHidden()) {
        show();
        return;
    }
    if (!isMinimized()) {
        raise();
        activateWindow();
    }
}

void TFormXiaoShouSum::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show is the window system restoring a minimised window, not a new opening.
    if (event->spontaneous()) {
        return;
    }
    guarded([&] { FormShow(); });
    if (!m_shownBefore) {
        m_shownBefore = true;
        m_ui->FlatEdit2->setFocus(Qt::OtherFocusReason);
        m_ui->FlatEdit2->selectAll();
    }
}

bool TFormXiaoShouSum::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* grid = m_ui->DBGrid1;
    if (event->type() == QEvent::ContextMenu && (watched == grid || watched == grid->viewport())) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() == QContextMenuEvent::Mouse) {
            const QPoint inViewport = grid->viewport()->mapFromGlobal(request->globalPos());
            popUpGridMenu(grid->indexAt(inViewport).row(), request->globalPos());
        } else {
            popUpGridMenu(grid->currentIndex().row(), {});
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == grid &&
        opensContextMenu(*static_cast<QKeyEvent*>(event))) {
        popUpGridMenu(grid->currentIndex().row(), {});
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_ui->FlatEdit2) {
            guarded([&] { FlatEdit2KeyDown(key); });
        } else if (watched == m_ui->FlatEdit3) {
            guarded([&] { FlatEdit3KeyDown(key); });
        }
    }
    // The key goes on to the field as usual.
    return QWidget::eventFilter(watched, event);
}

void TFormXiaoShouSum::FormShow()
{
    m_ui->FlatEdit2->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TFormXiaoShouSum::FlatEdit2KeyDown(int key)
{
    if (isEnterKey(key)) {
        // Entered from the keyboard, so its text is selected for typing over.
        m_ui->FlatEdit3->setFocus(Qt::OtherFocusReason);
        m_ui->FlatEdit3->selectAll();
    }
}

void TFormXiaoShouSum::FlatEdit3KeyDown(int key)
{
    if (isEnterKey(key)) {
        FlatSpeedButton2Click();
    }
}

void TFormXiaoShouSum::FlatSpeedButton2Click()
{
    const QString plate = m_ui->FlatEdit3->text();
    const QString platePattern = plate.isEmpty() ? QStringLiteral("%") : plate;
    const QString datePattern = m_ui->FlatEdit2->text();
    // Emptied first, so that a failed run leaves no count beside its empty grid.
    m_ui->FlatEdit1->clear();
    ADOQuery1.openDayQuery(m_connection, datePattern, platePattern);
    m_ui->FlatEdit1->setText(QString::number(ADOQuery1.recordCount()));
}

void TFormXiaoShouSum::FlatSpeedButton3Click()
{
    if (m_ui->FlatEdit1->text().isEmpty()) {
        MessageBox::show(nullptr, QMessageBox::NoIcon, applicationTitle(),
                         QStringLiteral("提示：请先点统计按钮进行统计，才能打印统计小票!"), QMessageBox::Ok,
                         QMessageBox::Ok);
        return;
    }
    // The receipt walks a copy of the rows: a run started while it spools cannot change them under
    // its heading and total. Walking leaves the grid on the last row.
    const TicketRows rows = ADOQuery1.rows();
    if (ADOQuery1.isOpen()) {
        ADOQuery1.last();
    }
    printStatisticsReceipt(m_printer, m_shopName, m_ui->FlatEdit2->text(), m_ui->FlatEdit1->text(), rows,
                           this, [](const std::exception_ptr& refusal) { guardedAfter(refusal, [] {}); });
}

void TFormXiaoShouSum::ReprintItemClick()
{
    if (m_menuTicket < 0) {
        return;
    }
    m_ui->StatusLabel->clear();
    const TicketRows& rows = ADOQuery1.rows();
    const TicketRecord ticket = rows.records().value(rows.rowIds().indexOf(m_menuTicket));
    const QString done =
        tr("The copy of %1 (%2 %3) was sent to the printer").arg(ticket.plate, ticket.date, ticket.time);
    m_reprint.reprint(m_shopName, m_menuTicket, QDateTime::currentDateTime(),
                      [this, done](const std::exception_ptr& failure) {
                          guardedAfter(failure, [&] { reportDone(done); });
                      });
}

void TFormXiaoShouSum::reportDone(const QString& line)
{
    QLabel& status = *m_ui->StatusLabel;
    status.setText(status.fontMetrics().elidedText(line, Qt::ElideMiddle, status.width()));
    status.setToolTip(line);
}

void TFormXiaoShouSum::ExportCsvItemClick()
{
    // The rows as the grid shows them now; a run started while the file is written cannot change
    // them.
    const TicketRows rows = ADOQuery1.rows();
    // A closed result set fails here with the closed-dataset error, before any dialog.
    rows.recordCount();
    m_ui->StatusLabel->clear();
    const QString path = FileDialog::getSaveFileName(
        this, QStringLiteral("导出CSV"),
        QDir(FileDialog::documentsFolder()).filePath(QStringLiteral("xiaoshou.csv")),
        QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    const qsizetype exported = m_export.write(rows, path);
    reportDone(tr("%n ticket(s) exported to %1", nullptr, int(exported)).arg(QDir::toNativeSeparators(path)));
}

void TFormXiaoShouSum::TestPageItemClick()
{
    PrintJob job(m_printer);
    writeTestPage(m_printer, m_shopName, QDateTime::currentDateTime());
    job.handOver(this, [](const std::exception_ptr& refusal) { guardedAfter(refusal, [] {}); });
}

void TFormXiaoShouSum::popUpGridMenu(int row, const QPoint& globalPos)
{
    QTableView* grid = m_ui->DBGrid1;
    // The ticket itself, not its row, which a later run may give to another ticket.
    m_menuTicket = row >= 0 ? ADOQuery1.rows().rowIds().value(row, -1) : -1;
    if (row >= 0) {
        grid->setCurrentIndex(ADOQuery1.index(row, std::max(grid->currentIndex().column(), 0)));
    }
    ReprintItem->setEnabled(m_menuTicket >= 0);
    ExportCsvItem->setEnabled(ADOQuery1.isOpen());
    QPoint at = globalPos;
    if (at.isNull()) {
        // From the keyboard: beside the current row, or the grid's corner without one.
        const QRect cell = grid->visualRect(grid->currentIndex());
        at = grid->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0));
    }
    PopupMenu1->popup(at);
}

void TFormXiaoShouSum::setUpGrid()
{
    QTableView* grid = m_ui->DBGrid1;
    // The grid's own colour fills what no row or column covers, not the window's.
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    grid->setPalette(colours);
    grid->setVerticalHeader(new RecordIndicator(grid));
    grid->setModel(&ADOQuery1);
    QHeaderView* titles = grid->horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(&ADOQuery1, &TicketResultSet::currentRowChanged, this, &TFormXiaoShouSum::followCursor);
}

void TFormXiaoShouSum::applyDesignMetrics()
{
    QWidget& client = *m_ui->clientArea;
    scaleToWindowFont(client, DesignTextHeight);
    const int actual = QFontMetrics(client.font()).height();
    const auto scaled = [&](int pixels) {
        return scaledDesignPixels(pixels, actual, DesignTextHeight);
    };

    QHeaderView* titles = m_ui->DBGrid1->horizontalHeader();
    for (int column = 0; column < int(std::size(DesignColumnWidths)); ++column) {
        titles->resizeSection(column, scaled(DesignColumnWidths[column]));
    }
    const int rowHeight = QFontMetrics(m_ui->DBGrid1->font()).height() + 4;
    m_ui->DBGrid1->verticalHeader()->setDefaultSectionSize(rowHeight);

    // The contents neither move nor stretch: the scroll area shows them at their own size.
    QRect extent;
    for (const QWidget* control : client.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        extent |= control->geometry();
    }
    client.setFixedSize(extent.right() + 1, extent.bottom() + 1);
    // The design gives the outer size, frame included; the keeper is the window's child.
    new OuterSizeKeeper(*this, QSize(scaled(DesignWindowSize.width()), scaled(DesignWindowSize.height())));
}

void TFormXiaoShouSum::followCursor(int row)
{
    QTableView* grid = m_ui->DBGrid1;
    if (row < 0) {
        return;
    }
    const int column = std::max(grid->currentIndex().column(), 0);
    grid->setCurrentIndex(ADOQuery1.index(row, column));
}
