#pragma once

#include "exitcheck/ExitCheck.h"
#include "exitcheck/ExitVerdict.h"

#include <QScopedPointer>
#include <QTimer>
#include <QWidget>

class Settings;
class TicketStore;

namespace Ui {
class GateWindow;
}

// The car-park exit: a scanner that types like a keyboard enters a ticket's exit code, ended by
// Enter (or Tab), and the window shows the verdict in large type and colour, with what the guard
// compares against the car.
class CTPRINT_DESK_API GateWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(GateWindow)

public:
    // Readable from a metre and more.
    static constexpr int HeadlinePixels = 96;
    static constexpr int DetailPixels = 44;
    static constexpr int ProblemPixels = 16;
    // A verdict left standing would seem to be the next car's: after this the window asks for a scan
    // again.
    static constexpr int VerdictShownMilliseconds = 30000;

    // The exit code's settings and the shop name are read once. The store must outlive the window;
    // it is asked at each scan, so that a store that cannot be reached gives offline verdicts until
    // it can.
    GateWindow(const Settings& settings, TicketStore& store, QWidget* parent = nullptr);
    ~GateWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scanEnded();
    void showVerdict(const ExitVerdict& verdict);
    void showWaiting();
    void showPanel(const QColor& background, const QColor& text);
    static QString detailsOf(const ExitVerdict& verdict);
    static void sound(const ExitVerdict& verdict);

    QScopedPointer<Ui::GateWindow> m_ui;
    ExitCheck m_check;
    QTimer m_verdictShown;
};
