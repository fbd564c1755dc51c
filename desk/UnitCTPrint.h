#pragma once

#include "desk/TicketIssue.h"
#include "store/TicketRecord.h"

#include <QScopedPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class PrinterLineDevice;
class QKeyEvent;
class Settings;
class TicketSigner;
class TicketStore;

namespace Ui {
class TFormCTPrint;
}

// The ticket desk: the entry fields tickets are issued from, the clock that dates them, the shop
// name and the way to the daily statistics.
class CTPRINT_DESK_API TFormCTPrint : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TFormCTPrint)

public:
    static constexpr int DesignTextHeight = 24;

    // Opens the store's connection at once; a failure is reported in a box of its own. The store,
    // the printer and the signer of the tickets' exit codes must outlive the window.
    TFormCTPrint(const Settings& settings, TicketStore& connection, PrinterLineDevice& printer,
                 const TicketSigner& signer, QWidget* parent = nullptr);
    ~TFormCTPrint() override;

    // The shop name every receipt is headed with.
    QString shopName() const;

    // The web address the credit line opens: http and https addresses, and a bare host name
    // (with or without a path) as an http address; nothing for anything else.
    static QUrl openableLink(const QString& link);

signals:
    // "查询统计" was clicked.
    void statisticsRequested();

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
    void applyFontsAndColours();
    void sizeLabelsToText();
    void applyFixedFrame();
    TicketRecord enteredTicket() const;
    bool entryFieldsEmpty() const;
    // The ticket's entries back in the fields, as they were typed.
    void putBackEntries(const TicketRecord& ticket);
    void resetEntryFields();

    QScopedPointer<Ui::TFormCTPrint> m_ui;
    TicketStore& ADOConnection1;
    TicketIssue m_issue;
    QTimer Timer1;
    QString m_creditLink;
    bool m_shown = false;
};
