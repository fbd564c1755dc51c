#include "gate/GateWindow.h"
#include "ui_GateWindow.h"

#include "core/Settings.h"
#include "gui/Guard.h"
#include "gui/Pictures.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QKeyEvent>

namespace {
// The keys a scanner ends a code with: Enter as most are set to, or Tab.
bool endsScan(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

QFont pixelFont(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Dark enough for white text, apart from amber, which carries black.
QColor backgroundOf(VerdictText::Colour colour)
{
    switch (colour) {
    case VerdictText::Colour::Green:
        return QColor(0x1b, 0x7e, 0x34);
    case VerdictText::Colour::Amber:
        return QColor(0xff, 0xb3, 0x00);
    case VerdictText::Colour::Red:
        break;
    }
    return QColor(0xc6, 0x28, 0x28);
}

QColor textOn(VerdictText::Colour colour)
{
    return colour == VerdictText::Colour::Amber ? QColor(Qt::black) : QColor(Qt::white);
}

constexpr int RepeatedBeepMilliseconds = 250;
} // namespace

GateWindow::GateWindow(const Settings& settings, TicketStore& store, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::GateWindow)
    , m_check(settings.exitCodeConfig(), store)
    , m_verdictShown(this)
{
    Q_INIT_RESOURCE(resources);
    m_ui->setupUi(this);
    setWindowIcon(QIcon(resourcePicture(QStringLiteral(":/icon.png"))));
    setWindowTitle(tr("Exit check") + QStringLiteral("  ") + settings.shopName());
    m_ui->scanPrompt->setText(tr("Ticket code:"));
    m_ui->headlineLabel->setFont(pixelFont(font(), HeadlinePixels, true));
    m_ui->detailsLabel->setFont(pixelFont(font(), DetailPixels, false));
    m_ui->problemLabel->setFont(pixelFont(font(), ProblemPixels, false));

    // The field alone takes the keyboard (the labels take none), so that every scan reaches it.
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_ui->scanField);
    m_ui->scanField->setFocus(Qt::OtherFocusReason);
    m_ui->scanField->installEventFilter(this);

    m_verdictShown.setObjectName(QStringLiteral("verdictShown"));
    m_verdictShown.setSingleShot(true);
    m_verdictShown.setInterval(VerdictShownMilliseconds);
    connect(&m_verdictShown, &QTimer::timeout, this, &GateWindow::showWaiting);
    showWaiting();
}

GateWindow::~GateWindow() = default;

bool GateWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->scanField && event->type() == QEvent::KeyPress &&
        endsScan(static_cast<const QKeyEvent&>(*event))) {
        guarded([this] { scanEnded(); });
        // Tab ends the scan instead of moving the focus away.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GateWindow::scanEnded()
{
    const QString scanned = m_ui->scanField->text();
    m_ui->scanField->clear();
    // A scanner set to send Enter and Tab both, or a key pressed by hand.
    if (ExitCode::normalized(scanned).isEmpty()) {
        return;
    }
    // The last car's verdict goes at once, painted before a database that is slow to answer is
    // waited for, and also when this check fails.
    showWaiting();
    m_ui->verdictPanel->repaint();
    const ExitVerdict verdict = m_check.check(scanned, QDateTime::currentDateTime());
    showVerdict(verdict);
    sound(verdict);
}

void GateWindow::showVerdict(const ExitVerdict& verdict)
{
    const VerdictText::Colour colour = VerdictText::colour(verdict);
    showPanel(backgroundOf(colour), textOn(colour));
    m_ui->headlineLabel->setText(VerdictText::headline(verdict));
    m_ui->detailsLabel->setText(detailsOf(verdict));
    m_ui->problemLabel->setText(verdict.storeProblem.isEmpty()
                                    ? QString()
                                    : tr("Database not reached: %1").arg(verdict.storeProblem));
    m_verdictShown.start();
}

void GateWindow::showWaiting()
{
    m_verdictShown.stop();
    showPanel(QColor(0x37, 0x47, 0x4f), Qt::white);
    m_ui->headlineLabel->setText(tr("Scan the ticket"));
    m_ui->detailsLabel->clear();
    m_ui->problemLabel->clear();
}

void GateWindow::showPanel(const QColor& background, const QColor& text)
{
    QPalette palette = m_ui->verdictPanel->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    m_ui->verdictPanel->setPalette(palette);
}

QString GateWindow::detailsOf(const ExitVerdict& verdict)
{
    QStringList lines;
    const TicketRecord& ticket = verdict.ticket;
    const QString issued = tr("Issued %1 %2").arg(verdict.code.date, verdict.code.time);
    switch (verdict.kind) {
    case ExitVerdict::Kind::Valid:
        lines << tr("Plate %1").arg(ticket.plate) << tr("Room %1").arg(ticket.room) << issued;
        break;
    case ExitVerdict::Kind::AlreadyOut:
        lines << tr("Left %1 %2 at %3").arg(verdict.exit.date, verdict.exit.time, verdict.exit.gate)
              << tr("Plate %1").arg(ticket.plate);
        break;
    case ExitVerdict::Kind::Late:
        if (!ticket.plate.isEmpty()) {
            lines << tr("Plate %1").arg(ticket.plate);
        }
        lines << issued;
        break;
    case ExitVerdict::Kind::NotInStore:
    case ExitVerdict::Kind::ValidOffline:
        lines << issued << tr("Desk %1, ticket %2").arg(verdict.code.deskId).arg(verdict.code.serial);
        break;
    case ExitVerdict::Kind::Forged:
    case ExitVerdict::Kind::NotACode:
        break;
    }
    return lines.join(u'\n');
}

// One beep lets the car out; two ask the guard to look.
void GateWindow::sound(const ExitVerdict& verdict)
{
    QApplication::beep();
    if (!verdict.letsOut()) {
        QTimer::singleShot(RepeatedBeepMilliseconds, qApp, [] { QApplication::beep(); });
    }
}
