#pragma once

#include "core/Error.h"
#include "gui/ErrorBox.h"
#include "stats/UnitXiaoShouSum.h"
#include "store/TicketStoreFactory.h"
#include "support/DatabaseState.h"
#include "support/KeyedSqlite.h"
#include "support/NoExitCodes.h"
#include "support/RecordingPrinter.h"
#include "support/StoreShortcuts.h"
#include "support/Typing.h"
#include "widgets/TFlatEdit.h"
#include "widgets/TFlatSpeedButton.h"

#include <QDate>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

inline QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_qs);
}

// Tickets of three days and four plates, stored before each window opens.
inline QList<TicketRecord> storedTickets()
{
    const QString t = today();
    return {
        {u"801"_qs, u"京A11111"_qs, u"张三"_qs, t, u"09:00:01"_qs},
        {u"802"_qs, u"京B22222"_qs, u"李四"_qs, t, u"10:15:00"_qs},
        {u"803"_qs, u"沪C33333"_qs, u"王五"_qs, t, u"23:59:59"_qs},
        {u"101"_qs, u"京A11111"_qs, u"张三"_qs, u"2024-03-05"_qs, u"08:00:00"_qs},
        {u"102"_qs, u"粤D44444"_qs, u"李四"_qs, u"2024-03-05"_qs, u"12:00:00"_qs},
        {u"201"_qs, u"京A11111"_qs, u"王五"_qs, u"2024-03-17"_qs, u"18:30:00"_qs},
        {u"301"_qs, u"浙E55555"_qs, u"张三"_qs, u"2024-04-01"_qs, u"07:45:00"_qs},
    };
}

// The statistics window as the program builds it: over a store on a real SQLCipher file, with the
// desk's shop name and a recording printer, or the printer device given.
struct StatsFixture
{
    QTemporaryDir dir;
    DatabaseConfig config;
    std::unique_ptr<TicketStore> store;
    RecordingPrinter printer;
    std::shared_ptr<RecordingTarget::Log> printed = printer.log;
    std::unique_ptr<TFormXiaoShouSum> form;

    explicit StatsFixture(const QList<TicketRecord>& tickets = storedTickets(),
                          DatabaseState database = DatabaseState::Ready,
                          const QString& shopName = u"澄岚酒店"_qs, PrinterLineDevice* device = nullptr)
    {
        config.path = dir.filePath(u"data.db"_qs);
        config.password = u"stats pass'\";"_qs;
        if (database != DatabaseState::Missing) {
            createTicketDatabase(config);
            auto writer = createTicketStore(config);
            for (const TicketRecord& ticket : tickets) {
                appendTicket(*writer, ticket);
            }
        }
        if (database == DatabaseState::WrongPassword) {
            config.password = u"not the key"_qs;
        }
        store = createTicketStore(config);
        form = std::make_unique<TFormXiaoShouSum>(*store, shopName, device ? *device : printer.device,
                                                  noExitCodes());
    }

    bool show()
    {
        form->showOrRaise();
        return QTest::qWaitForWindowActive(form.get());
    }

    TFlatEdit* edit(const char* name) const { return form->findChild<TFlatEdit*>(QString::fromLatin1(name)); }
    TFlatEdit* dateField() const { return edit("FlatEdit2"); }
    TFlatEdit* plateField() const { return edit("FlatEdit3"); }
    TFlatEdit* countField() const { return edit("FlatEdit1"); }
    TFlatSpeedButton* button(const char* name) const
    {
        return form->findChild<TFlatSpeedButton*>(QString::fromLatin1(name));
    }
    QTableView* grid() const { return form->findChild<QTableView*>(u"DBGrid1"_qs); }

    void click(const char* name) const
    {
        TFlatSpeedButton* b = button(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    void run() const { click("FlatSpeedButton2"); }
    void print() const { click("FlatSpeedButton3"); }

    // Replaces the field's text from the keyboard, as the attendant does.
    static void type(QLineEdit* field, const QString& text) { retypeText(field, text); }

    QStringList gridColumn(int column) const
    {
        QStringList texts;
        const QAbstractItemModel* model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts.append(model->index(row, column).data().toString());
        }
        return texts;
    }
    QStringList sortedRooms() const
    {
        QStringList rooms = gridColumn(0);
        rooms.sort();
        return rooms;
    }

    // What the standard error box says for the error the store gives this configuration.
    static QString storeErrorText(const DatabaseConfig& config)
    {
        try {
            dayQuery(*createTicketStore(config), today(), u"%"_qs);
        } catch (const Error& error) {
            return standardErrorText(error.message());
        }
        return {};
    }

    // Another program drops the ticket table under the window's open connection.
    bool dropTicketTable() const
    {
        try {
            KeyedSqlite(config.path, config.password).execute(u"DROP TABLE xiaoshou"_qs);
        } catch (const Error&) {
            return false;
        }
        return true;
    }
};
