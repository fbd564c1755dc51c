#pragma once

#include <QScopedPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class PrinterLineDevice;
class QKeyEvent;
class QLineEdit;
class Settings;
class TicketIssue;
class TFormXiaoShouSum;
class TicketStore;

namespace Ui {
class TFormCTPrint;
}

// The ticket desk: the entry fields tickets are issued from, the clock that dates them, the shop
// name and the way to the daily statistics. It owns the connection to the ticket store.
class TFormCTPrint : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TFormCTPrint)

public:
    static constexpr int DesignTextHeight = 24;

    // Opens the store's connection at once; a failure is reported in a box of its own.
    TFormCTPrint(const Settings& settings, std::unique_ptr<TicketStore> connection,
                 PrinterLineDevice& printer, QWidget* parent = nullptr);
    ~TFormCTPrint() override;

    TicketStore& connection() { return *ADOConnection1; }
    const QLineEdit& shopName() const;
    void setStatisticsWindow(TFormXiaoShouSum* window) { m_statistics = window; }

    // Opens only web addresses; anything else is ignored.
    static bool isOpenableLink(const QString& link);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Edit2KeyDown(const QKeyEvent& key);
    void Edit4KeyDown(const QKeyEvent& key);
    void Edit6KeyDown(const QKeyEvent& key);
    void FlatSpeedButton1Click();
    void FlatSpeedButton2Click();
    void Label5Click();

    void refreshClock();
    void applyFixedFrame();

    QScopedPointer<Ui::TFormCTPrint> m_ui;
    std::unique_ptr<TicketStore> ADOConnection1;
    std::unique_ptr<TicketIssue> m_issue;
    QTimer Timer1;
    QString m_creditLink;
    TFormXiaoShouSum* m_statistics = nullptr;
    bool m_shown = false;
};
