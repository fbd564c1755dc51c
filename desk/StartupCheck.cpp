#include "desk/StartupCheck.h"

#include "gui/ErrorBox.h"
#include "platform/ProcessPriority.h"
#include "store/SqlCipherModule.h"

#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// The first few findings show what kind of damage it is; the rest only make the box taller.
constexpr qsizetype ShownFindings = 3;

// What the desk says of the check's findings in this file: the first few, how many more, and what
// to do; empty when there are none. A box with all of them would be taller than the screen.
QString damageMessage(const QString& path, const QStringList& findings)
{
    if (findings.isEmpty()) {
        return {};
    }
    QStringList lines{
        StartupCheck::tr("The database file \"%1\" is damaged:").arg(QDir::toNativeSeparators(path))};
    lines += findings.mid(0, ShownFindings);
    if (findings.size() > ShownFindings) {
        lines << StartupCheck::tr("… and %n more", nullptr, int(findings.size() - ShownFindings));
    }
    lines << StartupCheck::tr(
        "Tickets are still issued, but close the desk soon, run ctprint-admin check and restore the "
        "database from its last backup");
    return lines.join(u'\n');
}
} // namespace

StartupCheck::StartupCheck(DatabaseConfig config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
{}

StartupCheck::~StartupCheck()
{
    m_cancelled = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void StartupCheck::start()
{
    if (!m_config.isSqlCipher() || m_thread.joinable()) {
        return;
    }
    m_thread = std::thread([this] {
        // The check has all day: at the lowest priority it takes the processor only when the desk
        // and the display server leave it, so it never slows a ticket.
        lowerThisThreadsPriority();
        QString problem;
        try {
            problem = damageMessage(m_config.path, sqlCipherModule().quickCheck(m_config, m_cancelled));
        } catch (const Error&) {
            // Without the store's module there is no file to check; the desk says why it has no
            // database.
            return;
        }
        // Reported on the GUI thread; dropped when this object is gone first.
        QMetaObject::invokeMethod(
            this, [this, problem] { report(problem); }, Qt::QueuedConnection);
    });
}

void StartupCheck::startAfterFirstPaint(QWidget& window)
{
    window.installEventFilter(this);
}

bool StartupCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // After the paint is done and on screen.
        QTimer::singleShot(0, this, &StartupCheck::start);
    }
    return false;
}

void StartupCheck::report(const QString& problem)
{
    if (!problem.isEmpty()) {
        showStandardError(problem);
    }
    emit finished(problem);
}
