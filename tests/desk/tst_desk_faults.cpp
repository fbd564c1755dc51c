// The desk window under real faults: a full disk at commit, a printer or receipts folder that
// fails after the commit, another program holding the database's write lock.

#include "core/Settings.h"
#include "desk/UnitCTPrint.h"
#include "gui/ErrorBox.h"
#include "gui/MessageBox.h"
#include "print/PdfFileTarget.h"
#include "store/TicketStoreFactory.h"
#include "support/KeyedSqlite.h"
#include "support/LockHolder.h"
#include "support/NoExitCodes.h"
#include "support/RecordingPrinter.h"
#include "support/SmallFilesystem.h"
#include "support/StoreShortcuts.h"
#include "support/WindowTests.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// The desk's settings and the LockHolder use this same password, so both open one keyed file. The
// space, the semicolon and both kinds of quote would upset a key statement that took it in
// unescaped.
const QString Password = u"faults key;'\""_qs;

// A desk over a real SQLCipher file at `databasePath` and the given printer.
struct FaultDesk
{
    // Declaration order matters here: the settings path is built from dir, and destruction runs
    // backwards, so the form goes before the store and settings it was given, and the folder goes
    // last.
    QTemporaryDir dir;
    Settings settings{dir.filePath(u"ctprint.ini"_qs)};
    std::unique_ptr<TicketStore> store;
    std::unique_ptr<TFormCTPrint> form;

    // The database path comes from the caller, apart from the desk's own folder, so that a test
    // can put the database on a small disk or share the file with a LockHolder.
    FaultDesk(const QString& databasePath, PrinterLineDevice& printer)
    {
        // Both values must be set before databaseConfig() is read, because the file is created and
        // opened from what it returns.
        settings.setValue(SettingsKey::DatabasePassword, Password);
        settings.setValue(SettingsKey::DatabasePath, databasePath);
        createTicketDatabase(settings.databaseConfig());
        store = createTicketStore(settings.databaseConfig());
        // Keeps timers running while the store waits for a locked database;
        // busyDatabaseIsWaitedFor needs this both for its timed release and for counting clock
        // beats.
        store->setEventPump([] { QCoreApplication::processEvents(); });
        form = std::make_unique<TFormCTPrint>(settings, *store, printer, noExitCodes());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Drops whatever was shown while the window opened, so that the first issue() returns only
        // its own boxes.
        MessageBox::takeShown();
    }

    // Finds the field by its object name at run time; a name that doesn't match gives null, which
    // the callers here don't expect.
    QLineEdit* edit(const char* name) const { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    // Types the plate and clicks "打印小票"; returns the boxes it showed.
    QList<MessageBox::Shown> issue(const QString& plate)
    {
        edit("Edit4")->setText(plate);
        // The click is delivered before mouseClick returns, so the boxes raised while handling it
        // can be collected right after.
        QTest::mouseClick(form->findChild<QAbstractButton*>(u"FlatSpeedButton2"_qs), Qt::LeftButton);
        return MessageBox::takeShown();
    }

    // Opens a second store on the same file, so it sees what was really committed and not what the
    // desk's own connection may still hold.
    QStringList storedPlates() const
    {
        QStringList plates;
        for (const TicketRecord& ticket :
             dayQuery(*createTicketStore(settings.databaseConfig()), u"%"_qs, u"%"_qs)) {
            plates << ticket.plate;
        }
        return plates;
    }
};

// Counts only receipts under their final names. Hidden ".receipt-" files don't match the pattern,
// and a folder that doesn't exist gives an empty list.
QStringList receiptsIn(const QString& folder)
{
    return QDir(folder).entryList({u"receipt-*.pdf"_qs}, QDir::Files);
}
} // namespace

// Each test sets one fault and then compares the box shown, the rows stored and the plate left in
// Edit4, which is kept after a failure and emptied after a success.
class TestDeskFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }

    // A failed check leaves its test early, so boxes it never took are dropped here before the
    // next test.
    void cleanup() { MessageBox::takeShown(); }

    void commitOnAFullDiskPrintsNothing()
    {
        SmallFilesystem disk(1024);
        if (!disk.problem().isEmpty()) {
            QSKIP(qPrintable(u"cannot mount a small filesystem: "_qs + disk.problem()));
        }
        RecordingPrinter printer;
        FaultDesk desk(disk.filePath(u"data.db"_qs), printer.device);
        // The row is staged and the receipt drawn; then the disk fills up before the commit.
        printer.log->onFinishDrawing = [&] {
            disk.fill();
        };
        // Repeated because a failed commit must leave the desk able to try again: a transaction
        // left open would show up as a different error on the second or third attempt.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto shown = desk.issue(u"FULL1"_qs);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, u"database or disk is full."_qs);
            QCOMPARE(desk.edit("Edit4")->text(), u"FULL1"_qs);
        }
        QCOMPARE(printer.finishedJobs(), 0);

        // The hook has to go first, or the next issue would fill the disk again.
        printer.log->onFinishDrawing = {};
        disk.free();
        // None of the three attempts may have left a row, so the retry below ends with exactly one
        // FULL1.
        QVERIFY(desk.storedPlates().isEmpty());
        QVERIFY(desk.issue(u"FULL1"_qs).isEmpty());
        QCOMPARE(printer.finishedJobs(), 1);
        QCOMPARE(desk.storedPlates(), QStringList{u"FULL1"_qs});
        QVERIFY(desk.edit("Edit4")->text().isEmpty());
    }

    void refusedReceiptTakesItsRowAway()
    {
        QTemporaryDir data;
        RecordingPrinter printer;
        FaultDesk desk(data.filePath(u"data.db"_qs), printer.device);
        // A row that was issued properly shows that the removal below takes only the refused
        // ticket.
        QVERIFY(desk.issue(u"KEPT1"_qs).isEmpty());
        printer.log->handOverFailure = u"Destination \"pos58\" is not accepting jobs."_qs;
        const auto shown = desk.issue(u"GONE1"_qs);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, printer.log->handOverFailure);
        QCOMPARE(desk.storedPlates(), QStringList{u"KEPT1"_qs});
        QCOMPARE(desk.edit("Edit4")->text(), u"GONE1"_qs);
    }

    void receiptThatCannotBeRenamedTakesItsRowAway()
    {
        QTemporaryDir data;
        const QString receipts = data.filePath(u"receipts"_qs);
        PrinterLineDevice printer(std::make_unique<PdfFileTarget>(receipts));
        FaultDesk desk(data.filePath(u"data.db"_qs), printer);
        QVERIFY(desk.issue(u"PDF1"_qs).isEmpty());
        QCOMPARE(receiptsIn(receipts).size(), 1);

        // While the receipt is drawn its folder goes away, so that it cannot be renamed into place.
        const QString away = data.filePath(u"receipts-away"_qs);
        bool moved = false;
        printer.setEventPump([&] {
            // The pump may run many times during one issue. The first call gets false from
            // exchange and renames the folder; later calls get true and do nothing, as a second
            // rename would find no folder.
            if (!std::exchange(moved, true)) {
                QVERIFY(QDir().rename(receipts, away));
            }
        });
        const auto shown = desk.issue(u"PDF2"_qs);
        // The pump refers to locals that are destroyed before the printer, so it is taken off once
        // the issue is over.
        printer.setEventPump({});
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(u"Cannot save the receipt in the folder"_qs),
                 qPrintable(shown[0].text));
        QCOMPARE(desk.storedPlates(), QStringList{u"PDF1"_qs});
        QCOMPARE(desk.edit("Edit4")->text(), u"PDF2"_qs);
        // Nothing half-done under a final name.
        QCOMPARE(receiptsIn(away).size(), 1);
    }

    void receiptsFolderOnAFullDiskNamesTheFolder()
    {
        SmallFilesystem disk(1024);
        if (!disk.problem().isEmpty()) {
            QSKIP(qPrintable(u"cannot mount a small filesystem: "_qs + disk.problem()));
        }
        QTemporaryDir data;
        const QString receipts = disk.filePath(u"receipts"_qs);
        PrinterLineDevice printer(std::make_unique<PdfFileTarget>(receipts));
        // The database is on the ordinary disk, so the commit succeeds and only writing the
        // receipt runs out of space.
        FaultDesk desk(data.filePath(u"data.db"_qs), printer);
        QVERIFY(desk.issue(u"ROOM1"_qs).isEmpty());
        disk.fill();

        const auto shown = desk.issue(u"FULL2"_qs);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 u"The receipt could not be written in the folder \"%1\": No space left on device."_qs.arg(
                     QDir::toNativeSeparators(receipts)));
        QCOMPARE(desk.storedPlates(), QStringList{u"ROOM1"_qs});
        QCOMPARE(desk.edit("Edit4")->text(), u"FULL2"_qs);

        disk.free();
        QVERIFY(desk.issue(u"FULL2"_qs).isEmpty());
        QCOMPARE(desk.storedPlates(), (QStringList{u"ROOM1"_qs, u"FULL2"_qs}));
        QCOMPARE(receiptsIn(receipts).size(), 2);
        // Names starting with a dot are listed only with QDir::Hidden; without it this check would
        // pass whatever was left behind.
        QVERIFY(QDir(receipts).entryList({u".receipt-*"_qs}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void refusedReceiptWhoseRowCannotBeRemovedSaysSo()
    {
        QTemporaryDir data;
        const QString path = data.filePath(u"data.db"_qs);
        RecordingPrinter printer;
        FaultDesk desk(path, printer.device);
        // Declared outside the hook so that the lock is still held after the hook returns, when
        // the desk tries to remove the row.
        std::unique_ptr<LockHolder> lock;
        // Once the ticket is committed, another program takes the write lock, and the printer
        // refuses the receipt.
        printer.log->onHandOver = [&] {
            lock = std::make_unique<LockHolder>(path, Password);
        };
        printer.log->handOverFailure = u"The printer pos58 did not take the receipt"_qs;
        const auto shown = desk.issue(u"LOST1"_qs);
        // Without a held lock the removal would not fail for the reason this test is about.
        QVERIFY(lock && lock->isHolding());
        lock.reset();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 standardErrorText(u"The ticket is stored but was not printed: The printer pos58 did not "
                                   u"take the receipt (removing it again failed: database is locked)"_qs));
        QCOMPARE(desk.storedPlates(), QStringList{u"LOST1"_qs});
        QCOMPARE(printer.finishedJobs(), 0);
    }

    void busyDatabaseIsWaitedFor_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("issued");
        // The store's wait lies between the two times: a lock freed after 1500 ms still lets the
        // ticket through, one held for 8000 ms ends in an error.
        QTest::newRow("released within the wait") << 1500 << true;
        QTest::newRow("held past the wait") << 8000 << false;
    }
    void busyDatabaseIsWaitedFor()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, issued);
        QTemporaryDir data;
        const QString path = data.filePath(u"data.db"_qs);
        RecordingPrinter printer;
        FaultDesk desk(path, printer.device);
        // Taken only after the desk is built, since creating the database needs to write to the
        // same file.
        LockHolder lock(path, Password);
        QVERIFY(lock.isHolding());
        QTimer::singleShot(holdMs, [&] { lock.release(); });

        // The clock keeps ticking while the desk waits. Its timer's beats are counted, not the
        // shown time's changes: a beat handled late within the second it was set shows no change.
        int ticks = 0;
        connect(desk.form->findChild<QTimer*>(u"Timer1"_qs), &QTimer::timeout, this, [&] { ++ticks; });
        QElapsedTimer waited;
        waited.start();
        const auto shown = desk.issue(u"BUSY1"_qs);
        QVERIFY2(ticks >= 1, qPrintable(QString::number(waited.elapsed())));

        if (issued) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(desk.storedPlates(), QStringList{u"BUSY1"_qs});
            QCOMPARE(printer.finishedJobs(), 1);
            return;
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"database is locked."_qs);
        QCOMPARE(desk.edit("Edit4")->text(), u"BUSY1"_qs);
        QCOMPARE(printer.finishedJobs(), 0);
        // Frees the database at once, so the retry doesn't depend on the timer; it must store a
        // single row, which shows that the timed-out attempt left none.
        lock.release();
        QVERIFY(desk.issue(u"BUSY1"_qs).isEmpty());
        QCOMPARE(desk.storedPlates(), QStringList{u"BUSY1"_qs});
        QCOMPARE(printer.finishedJobs(), 1);
    }
};

QTEST_MAIN(TestDeskFaults)
#include "tst_desk_faults.moc"
