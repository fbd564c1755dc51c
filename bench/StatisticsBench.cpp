/*
 * Times one month's listing from the Enter key to the grid's next paint, once through the real
 * statistics window and once through a bare window with a plain table. The constructor prepares
 * both, each with its own connection to the same database, so connecting stays outside the
 * figures. Both runs then go through enterToPaint, and the row counts let a caller check that the
 * two listed the same month.
 */
#include "bench/StatisticsBench.h"

#include "bench/BenchClock.h"
#include "bench/PlainTicketModel.h"
#include "bench/RawConnection.h"
#include "print/PdfFileTarget.h"

#include <QCoreApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>

#include <chrono>

namespace {
// The dates compare as text, so a month is a half-open range: 2024-05-31 sorts after "2024-05" and
// before "2024-06".
const char* const RangeSql =
    "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE 日期 >= ?1 AND 日期 < ?2";

// Notes the first paint of a widget after it was armed.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget* widget) { widget->installEventFilter(this); }

    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter sees the event before the widget does; returning false lets the painting go
        // on, so it is finished once processEvents returns.
        m_painted = m_painted || event->type() == QEvent::Paint;
        return false;
    }

private:
    bool m_painted = false;
};

// Sends Enter to the field, then runs the event loop until the grid has painted.
double enterToPaint(QWidget* field, QTableView* grid)
{
    // Paints still pending from earlier work are used up before the watcher is armed; otherwise
    // one of them would end the timing early.
    QCoreApplication::processEvents();
    const PaintWatcher watcher(grid->viewport());
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &release);
    // There is no time limit: the grid must be visible and Enter must cause a repaint.
    while (!watcher.painted()) {
        QCoreApplication::processEvents();
    }
    return millisecondsSince(start);
}
} // namespace

StatisticsBench::StatisticsBench(const DatabaseConfig& config, const QDir& folder,
                                 const QString& monthPattern)
    : m_store(config)
    , m_printer(std::make_unique<PdfFileTarget>(folder.filePath(QStringLiteral("receipts"))))
    , m_signer(ExitCodeConfig{})
    , m_window(m_store, QStringLiteral("bench"), m_printer, m_signer)
    , m_raw(std::make_unique<RawConnection>(config.path, config.password))
    , m_model(std::make_unique<PlainTicketModel>())
    , m_anchorEdit(new QLineEdit(&m_anchor))
    , m_anchorGrid(new QTableView(&m_anchor))
{
    m_store.openConnection();
    m_window.show();
    m_window.findChild<QLineEdit*>(QStringLiteral("FlatEdit2"))->setText(monthPattern);

    // The anchor: the same size, font and columns, nothing of the window's own.
    const QTableView* grid = m_window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    m_anchor.resize(m_window.size());
    m_anchorGrid->setGeometry(grid->geometry());
    m_anchorGrid->setFont(grid->font());
    m_anchorGrid->setModel(m_model.get());
    // The header takes its sections from the model, so the widths are set after setModel.
    for (int column = 0; column < 5; ++column) {
        m_anchorGrid->horizontalHeader()->resizeSection(column,
                                                        grid->horizontalHeader()->sectionSize(column));
    }
    m_anchorGrid->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    m_anchorEdit->move(0, grid->geometry().bottom() + 4);
    sqlite3_stmt* range = m_raw->prepare(RangeSql);
    // The pattern "2024-12%" gives 2024-12-01 and so the bounds "2024-12" and "2025-01".
    const QDate month =
        QDate::fromString(QString(monthPattern).remove(QLatin1Char('%')), QStringLiteral("yyyy-MM"));
    const QStringList bounds{month.toString(QStringLiteral("yyyy-MM")),
                             month.addMonths(1).toString(QStringLiteral("yyyy-MM"))};
    // The grid, destroyed with m_anchor, goes before the model and the connection, which are
    // declared earlier, so the slot never outlives what it uses.
    QObject::connect(m_anchorEdit, &QLineEdit::returnPressed, m_anchorGrid,
                     [this, range, bounds] { m_model->setRows(m_raw->readTickets(range, bounds)); });
    m_anchor.show();
}

// Defined here because the unique_ptr members need the complete types that the header only
// declares.
StatisticsBench::~StatisticsBench() = default;

double StatisticsBench::runWindow()
{
    // The lookups by object name happen before enterToPaint starts its clock.
    return enterToPaint(m_window.findChild<QLineEdit*>(QStringLiteral("FlatEdit3")),
                        m_window.findChild<QTableView*>(QStringLiteral("DBGrid1")));
}

double StatisticsBench::runAnchor()
{
    return enterToPaint(m_anchorEdit, m_anchorGrid);
}

int StatisticsBench::windowRows() const
{
    return m_window.findChild<QTableView*>(QStringLiteral("DBGrid1"))->model()->rowCount();
}

int StatisticsBench::anchorRows() const
{
    return m_model->rowCount();
}
