#pragma once

#include "core/DatabaseConfig.h"

#include <QObject>

#include <atomic>
#include <thread>

class QWidget;

// Looks for damage in the database file on a thread of its own once the desk is up, so that a
// damaged database is found at the start of the day, not when the statistics fail at its end.
// Damage is shown in the standard error box; the desk goes on issuing.
class CTPRINT_DESK_API StartupCheck : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(StartupCheck)

public:
    explicit StartupCheck(DatabaseConfig config, QObject* parent = nullptr);
    // Stops a check still running.
    ~StartupCheck() override;

    // Starts the check; does nothing for a store that has no file of its own.
    void start();
    // Starts the check once the window has first been painted, so that it never competes with
    // the window's coming up.
    void startAfterFirstPaint(QWidget& window);

signals:
    // The check is over; problem is empty when the file is sound.
    void finished(const QString& problem);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const QString& problem);

    DatabaseConfig m_config;
    std::atomic<bool> m_cancelled = false;
    std::thread m_thread;
};
