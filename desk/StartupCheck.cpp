#include "desk/StartupCheck.h"

#include "gui/ErrorBox.h"
#include "store/SqlCipherModule.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// The check has all day: at the lowest priority it takes the processor only when the desk and
// the display server leave it, so it never slows a ticket. Linux keeps the nice value per thread.
void lowerThisThreadsPriority()
{
    setpriority(PRIO_PROCESS, gettid(), 19);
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
        lowerThisThreadsPriority();
        QString problem;
        try {
            problem = sqlCipherModule().quickCheck(m_config, m_cancelled);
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
