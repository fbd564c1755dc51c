#include "desk/UnitCTPrint.h"
#include "ui_UnitCTPrint.h"

#include "core/Settings.h"
#include "gui/DesignScale.h"
#include "gui/Guard.h"
#include "gui/MessageBox.h"
#include "gui/Pictures.h"
#include "store/TicketStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>

namespace {
// In every state of the widget, as a style sheet's colour is.
void setColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

// The application's colour for this role, not the one the window passes on: the fields' frames are
// drawn from the window colour, and keep the system's grey on the desk's blue.
void useApplicationColour(QWidget& widget, QPalette::ColorRole role)
{
    const QPalette application = QApplication::palette(&widget);
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, role, application.color(group, role));
    }
    widget.setPalette(palette);
}

bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}
} // namespace

TFormCTPrint::TFormCTPrint(const Settings& settings, TicketStore& connection, PrinterLineDevice& printer,
                           const TicketSigner& signer, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::TFormCTPrint)
    , ADOConnection1(connection)
    , m_issue(connection, printer, signer)
    , Timer1(this)
    , m_creditLink(settings.creditLink())
{
    Q_INIT_RESOURCE(resources);
    setObjectName(QStringLiteral("FormCTPrint"));
    m_ui->setupUi(this);
    applyFontsAndColours();
    setWindowIcon(QIcon(resourcePicture(QStringLiteral(":/icon.png"))));
    m_ui->Image1->setPixmap(resourcePicture(QStringLiteral(":/background.png")));
    setWindowTitle(QStringLiteral("支持所有的POS58小票打印机(需安装驱动)") + QStringLiteral("  ") +
                   settings.captionContact());
    m_ui->Label5->setText(settings.creditText());
    // Read once: nothing changes it during the run.
    m_ui->Edit1->setText(settings.shopName());
    scaleToWindowFont(*this, DesignTextHeight);
    sizeLabelsToText();
    applyFixedFrame();

    for (QWidget* watched : {static_cast<QWidget*>(m_ui->Edit2), static_cast<QWidget*>(m_ui->Edit4),
                             static_cast<QWidget*>(m_ui->Edit6), static_cast<QWidget*>(m_ui->Label5)}) {
        watched->installEventFilter(this);
    }
    connectGuarded(m_ui->FlatSpeedButton1, &QAbstractButton::clicked, this,
                   &TFormCTPrint::FlatSpeedButton1Click);
    connectGuarded(m_ui->FlatSpeedButton2, &QAbstractButton::clicked, this,
                   &TFormCTPrint::FlatSpeedButton2Click);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connectGuarded(&Timer1, &QTimer::timeout, this, &TFormCTPrint::Timer1Timer);
    Timer1.start();

    FormCreate();
}

TFormCTPrint::~TFormCTPrint() = default;

QString TFormCTPrint::shopName() const
{
    return m_ui->Edit1->text();
}

QUrl TFormCTPrint::openableLink(const QString& link)
{
    // Vendors write their address without a scheme: a host name of dotted labels, maybe a path.
    static const QRegularExpression bareHost(QStringLiteral(
        R"(^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+(?:/\S*)?$)"));
    const QString address = bareHost.match(link).hasMatch() ? QStringLiteral("http://") + link : link;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) {
        return url;
    }
    return {};
}

void TFormCTPrint::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown once per run; restoring from the task bar is not a new show.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

bool TFormCTPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (watched == m_ui->Edit2) {
            guarded([&] { Edit2KeyDown(key); });
        } else if (watched == m_ui->Edit4) {
            guarded([&] { Edit4KeyDown(key); });
        } else if (watched == m_ui->Edit6) {
            guarded([&] { Edit6KeyDown(key); });
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_ui->Label5) {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::LeftButton && m_ui->Label5->rect().contains(mouse.position().toPoint())) {
            guarded([this] { Label5Click(); });
        }
    }
    // The keys go on to the fields as usual.
    return QWidget::eventFilter(watched, event);
}

void TFormCTPrint::FormCreate()
{
    // The provider's message is not shown here: the table open on show reports it.
    try {
        ADOConnection1.openConnection();
    } catch (const std::exception&) {
        MessageBox::show(nullptr, QMessageBox::Critical, QStringLiteral("Error"),
                         QStringLiteral("提示：数据库连接出错！"), QMessageBox::Yes, QMessageBox::Yes);
    }
}

void TFormCTPrint::FormShow()
{
    m_ui->Edit2->setFocus(Qt::OtherFocusReason);
    m_ui->Edit2->selectAll();
    refreshClock();
    ADOConnection1.openTicketTable();
}

void TFormCTPrint::Timer1Timer()
{
    refreshClock();
}

void TFormCTPrint::Edit2KeyDown(const QKeyEvent& key)
{
    if (isEnter(key)) {
        m_ui->Edit4->setFocus(Qt::TabFocusReason);
    }
}

void TFormCTPrint::Edit4KeyDown(const QKeyEvent& key)
{
    if (isEnter(key)) {
        m_ui->Edit6->setFocus(Qt::TabFocusReason);
    }
}

void TFormCTPrint::Edit6KeyDown(const QKeyEvent& key)
{
    if (isEnter(key)) {
        FlatSpeedButton2Click();
    }
}

void TFormCTPrint::FlatSpeedButton1Click()
{
    emit statisticsRequested();
}

void TFormCTPrint::FlatSpeedButton2Click()
{
    // One reading of the fields serves receipt and row alike, even if a clock tick or typing is
    // handled while the receipt goes out. The fields are emptied for the next ticket as soon as
    // this one's receipt goes out; a receipt the printer refuses puts the ticket back for another
    // try, unless the attendant has begun the next one.
    const TicketRecord ticket = enteredTicket();
    m_issue.issue(
        shopName(), ticket, [this] { resetEntryFields(); },
        [this, ticket](const std::exception_ptr& failure) {
            if (failure && entryFieldsEmpty()) {
                putBackEntries(ticket);
            }
            guardedAfter(failure, [] {});
        });
}

void TFormCTPrint::Label5Click()
{
    if (const QUrl url = openableLink(m_creditLink); !url.isEmpty()) {
        QDesktopServices::openUrl(url);
    }
}

void TFormCTPrint::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->Edit3->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_ui->Edit7->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
}

TicketRecord TFormCTPrint::enteredTicket() const
{
    return {.room = m_ui->Edit2->text(),
            .plate = m_ui->Edit4->text(),
            .attendant = m_ui->Edit6->text(),
            .date = m_ui->Edit3->text(),
            .time = m_ui->Edit7->text()};
}

bool TFormCTPrint::entryFieldsEmpty() const
{
    return m_ui->Edit2->text().isEmpty() && m_ui->Edit4->text().isEmpty() && m_ui->Edit6->text().isEmpty();
}

void TFormCTPrint::putBackEntries(const TicketRecord& ticket)
{
    m_ui->Edit2->setText(ticket.room);
    m_ui->Edit4->setText(ticket.plate);
    m_ui->Edit6->setText(ticket.attendant);
}

void TFormCTPrint::resetEntryFields()
{
    m_ui->Edit2->clear();
    m_ui->Edit4->clear();
    m_ui->Edit6->clear();
    m_ui->Edit2->setFocus();
}

void TFormCTPrint::applyFontsAndColours()
{
    // Set here, not by a style sheet: one puts every widget under a style that resolves its rules
    // again at each polish, which cost the start several milliseconds. Sizes are in pixels, which
    // a form's font property cannot give.
    QFont window(QStringLiteral("MS Sans Serif"));
    window.setPixelSize(19);
    setFont(window);

    QFont heading(window);
    heading.setBold(true);
    heading.setPixelSize(24);
    m_ui->Label4->setFont(heading);
    m_ui->Label6->setFont(heading);
    setColour(*m_ui->Label4, QPalette::WindowText, QColor(0xFF, 0xFF, 0x00));
    setColour(*m_ui->Label6, QPalette::WindowText, QColor(0xFF, 0x00, 0x00));

    QFont credit(QStringLiteral("宋体"));
    credit.setPixelSize(16);
    m_ui->Label5->setFont(credit);
    setColour(*m_ui->Label5, QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    setColour(*m_ui->Label5, QPalette::Window, QColor(0xFF, 0x80, 0x00));

    QFont caption(window);
    caption.setBold(true);
    caption.setPixelSize(16);
    for (QWidget* button : {m_ui->FlatSpeedButton1, m_ui->FlatSpeedButton2}) {
        button->setFont(caption);
        setColour(*button, QPalette::ButtonText, Qt::white);
    }
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        useApplicationColour(*field, QPalette::Window);
    }
    // The shop, date and time stay disabled (no focus, no typing) but are read at the desk: the
    // attendant checks the time on the ticket against them. The style greys disabled text on its
    // grey; theirs is drawn as an enabled field's.
    for (QLineEdit* field : {m_ui->Edit1, m_ui->Edit3, m_ui->Edit7}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
        field->setPalette(palette);
    }
}

void TFormCTPrint::sizeLabelsToText()
{
    // Their design sizes are the text's at the design font; they take the text's size in the font
    // this screen has, once the places are scaled.
    for (QLabel* label : {m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label7, m_ui->Label8}) {
        label->adjustSize();
    }
}

void TFormCTPrint::applyFixedFrame()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // The definition gives only the client size; the window opens at its designed place.
    move(192, 107);
}
