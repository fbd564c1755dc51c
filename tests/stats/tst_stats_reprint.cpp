// The statistics grid's context menu: reprinting a stored ticket, exporting the rows as CSV and
// printing a test page.

#include "StatsFixture.h"
#include "support/StoreShortcuts.h"

#include "core/PrinterConfig.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "print/PdfFileTarget.h"
#include "print/PrintTargetFactory.h"
#include "support/CsvReadBack.h"
#include "support/EscPosDecoder.h"
#include "support/EscPosListener.h"
#include "support/FileBytes.h"
#include "support/PdfTools.h"
#include "support/TicketTexts.h"
#include "support/WindowTests.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

#include <sys/stat.h>

// Registers the listener's behaviour as a metatype, so it can be a column of the _data tables and
// be read back with QFETCH.
Q_DECLARE_METATYPE(EscPosListener::Behaviour)

namespace {
// The lookup goes by object name. If the window's menu is renamed, this returns null and the tests
// that call through it crash instead of failing a check.
QMenu* menuOf(const StatsFixture& f)
{
    return f.form->findChild<QMenu*>(u"PopupMenu1"_qs);
}

// Searches the whole form and not the menu, so an action can be triggered whether the menu is on
// screen or hidden.
QAction* item(const StatsFixture& f, const char* name)
{
    return f.form->findChild<QAction*>(QString::fromLatin1(name));
}

// A right click on the grid's row (or below the rows when row is -1).
void rightClickRow(const StatsFixture& f, int row)
{
    QTableView* grid = f.grid();
    // visualRect answers in viewport coordinates, which is also what the event expects. The point
    // for row -1 lies 5 pixels above the viewport's bottom edge, so it misses the rows only while
    // they leave that strip free, as the few stored tickets do.
    const QPoint at = row >= 0 ? grid->visualRect(grid->model()->index(row, 1)).center()
                               : QPoint(5, grid->viewport()->height() - 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    // The event goes to the viewport, where a real right click on a scroll area arrives. sendEvent
    // returns after the handler has run, so the items' enabled state can be used at once.
    QApplication::sendEvent(grid->viewport(), &event);
}

// The window's status line in full (the label may show it shortened).
QString statusLine(const StatsFixture& f)
{
    const QLabel* status = f.form->findChild<QLabel*>(u"StatusLabel"_qs);
    // The full text is in the tooltip. The label's own text is tested first, so a tooltip left
    // over from an earlier message would not count as a status.
    return status->text().isEmpty() ? QString() : status->toolTip();
}

// Gives the permission bits without the file type: a regular file's 0100600 becomes 0600. A failed
// stat gives -1, which equals no mode, so a missing file fails the comparison.
int fileMode(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The environment variable set for one test, and put back after it.
struct ScopedEnvironment
{
    // The old state is read in the initialisers, before the body changes the variable. A null
    // value removes the variable, while an empty but non-null one would set it to nothing. The
    // name is kept as a bare pointer, so it must outlive the object, as a string literal does.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name(name)
        , had(qEnvironmentVariableIsSet(name))
        , before(qgetenv(name))
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // Restores in the destructor, so the variable is also put back when a failed check returns
    // from the test early.
    ~ScopedEnvironment() { had ? qputenv(name, before) : qunsetenv(name); }
    // A copy would run the restore a second time, perhaps after a later change to the same
    // variable.
    Q_DISABLE_COPY(ScopedEnvironment)

    const char* name;
    // Tells a variable that was unset from one that was set but empty; qgetenv returns an empty
    // array for both.
    bool had;
    QByteArray before;
};

// The reprint records: ticket row id, date, time.
QStringList reprintRecords(const DatabaseConfig& config)
{
    // Opens the database by path and password instead of asking the fixture's store, so the tests
    // see what was really written. The fields of a record come joined by "|", which is where the
    // callers split them.
    return KeyedSqlite(config.path, config.password).query(u"SELECT 票号, 日期, 时间 FROM xiaoshou_buda"_qs);
}

// Takes the first of today's rows for the plate, or -1 if there is none. The tests use plates that
// occur once today, so the first row is the one meant.
qint64 rowIdOf(TicketStore& store, const QString& plate)
{
    return store.dayRows(today(), plate).rowIds.value(0, -1);
}

// The grid as it shows its rows: each row's five texts.
QList<QStringList> gridRows(const StatsFixture& f)
{
    QList<QStringList> rows;
    const QAbstractItemModel* model = f.grid()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < 5; ++column) {
            texts << model->index(row, column).data().toString();
        }
        rows << texts;
    }
    return rows;
}
} // namespace

// Each test builds its own window and database through StatsFixture, opens the menu with
// rightClickRow or a key, triggers an action and then looks at four places: the message boxes, the
// status line, the printer's output and the reprint table.
class TestStatsReprint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }
    void init()
    {
        // Empties what an earlier test or data row left behind, so the counts checked later belong
        // to the running test alone.
        MessageBox::takeShown();
        FileDialog::takeAsked();
    }

    // Follows one copy from the menu to paper: the status line names the ticket, one PDF appears,
    // one record is stored, and the PDF's text equals the original ticket plus the reprint line.
    void copyPrintsTheStoredLinesAndTheReprintLine()
    {
        QTemporaryDir receipts;
        // Declared before the fixture, which is handed its address, so the device is destroyed
        // after the window that prints on it.
        PrinterLineDevice pdfPrinter(std::make_unique<PdfFileTarget>(receipts.path()));
        StatsFixture f(storedTickets(), DatabaseState::Ready, u"澄岚酒店"_qs, &pdfPrinter);
        QVERIFY(f.show());
        f.run();
        const QString countBefore = f.countField()->text();

        rightClickRow(f, 1);
        QTRY_VERIFY(menuOf(f)->isVisible());
        QVERIFY(item(f, "ReprintItem")->isEnabled());
        item(f, "ReprintItem")->trigger();
        // trigger() runs the action without closing the popup as a click would, so the test closes
        // it itself.
        menuOf(f)->hide();

        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(statusLine(f),
                 u"The copy of 京B22222 (%1 10:15:00) was sent to the printer"_qs.arg(today()));
        const QStringList files = QDir(receipts.path()).entryList({u"*.pdf"_qs}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QStringList records = reprintRecords(f.config);
        QCOMPARE(records.size(), 1);
        const QStringList record = records.first().split(u'|');
        QCOMPARE(record.at(0).toLongLong(), rowIdOf(*f.store, u"京B22222"_qs));
        // The record's date and time come from the clock, so only their form can be checked here.
        // The values are then used to build the expected line, which ties the paper to the record.
        QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d$"_qs).match(record.at(1)).hasMatch());
        QVERIFY(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_qs).match(record.at(2)).hasMatch());
        QStringList expected = ticketPdfLines(u"澄岚酒店"_qs, storedTickets().at(1));
        expected.insert(expected.size() - 3, u"补打 "_qs + record.at(1) + u' ' + record.at(2));
        QCOMPARE(PdfTools::lines(QDir(receipts.path()).filePath(files.first())), expected);

        // The count stays a count of tickets.
        f.run();
        // Running again after the reprint shows that the new record neither adds a row to the grid
        // nor raises the count.
        QCOMPARE(f.countField()->text(), countBefore);
        QCOMPARE(f.grid()->model()->rowCount(), 3);
    }

    void keyboardOpensTheMenuOnTheCurrentRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    // No mouse position is involved here, so the row must come from the grid's current index. Row
    // 2 is chosen because a menu that fell back to the first row would print another plate.
    void keyboardOpensTheMenuOnTheCurrentRow()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.grid()->model()->index(2, 0));

        QTest::keyClick(f.grid(), Qt::Key(key), modifiers);
        QTRY_VERIFY(menuOf(f)->isVisible());
        item(f, "ReprintItem")->trigger();
        menuOf(f)->hide();

        QCOMPARE(f.printed->jobs.size(), 1);
        QVERIFY(f.printed->jobs[0].finished);
        // The printed plate and the stored row id are both checked, so the copy and its record
        // must concern the same ticket.
        QVERIFY(f.printed->jobs[0].lines().contains(u"车牌号:沪C33333"_qs));
        QCOMPARE(reprintRecords(f.config).size(), 1);
        QCOMPARE(reprintRecords(f.config).first().split(u'|').first().toLongLong(),
                 rowIdOf(*f.store, u"沪C33333"_qs));
    }

    // A click below the rows still opens the menu. Reprinting needs a row and is disabled, while
    // exporting takes the whole grid and stays enabled.
    void noRowNoReprint()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        rightClickRow(f, -1);
        QTRY_VERIFY(menuOf(f)->isVisible());
        QVERIFY(!item(f, "ReprintItem")->isEnabled());
        QVERIFY(item(f, "ExportCsvItem")->isEnabled());
        menuOf(f)->hide();
    }

    void refusedCopyLeavesNoRecord_data()
    {
        QTest::addColumn<bool>("atOpen");
        QTest::newRow("printer cannot be opened") << true;
        QTest::newRow("printer refuses the copy") << false;
    }
    // The flag selects which of the recording printer's two failures is set: the one on opening or
    // the one on handing the copy over. Both must end the same way, with one box, an empty status
    // line and no record.
    void refusedCopyLeavesNoRecord()
    {
        QFETCH(bool, atOpen);
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        (atOpen ? f.printed->openFailure : f.printed->handOverFailure) = u"The printer is out of paper"_qs;

        rightClickRow(f, 0);
        item(f, "ReprintItem")->trigger();
        menuOf(f)->hide();

        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"The printer is out of paper."_qs);
        QCOMPARE(statusLine(f), QString());
        QCOMPARE(reprintRecords(f.config), QStringList());
        // The store's own counts are asked as well as the table, so both views must agree that
        // nothing was reprinted.
        QVERIFY(f.store->reprintCounts().isEmpty());
    }

    void receiptPrinterFaults_data()
    {
        QTest::addColumn<EscPosListener::Behaviour>("behaviour");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("recorded");
        // Out of paper refuses the copy before anything is recorded; a copy cut short part-way
        // may be on paper, so its record stays, as a ticket's row does.
        QTest::newRow("out of paper")
            << EscPosListener::Behaviour::AnswerPaperOut << u"打印机缺纸."_qs << false;
        QTest::newRow("closes mid-copy")
            << EscPosListener::Behaviour::CloseAfter
            << u"so the receipt may be incomplete; the reprint is recorded."_qs << true;
    }
    // Sends the copy through a real print target to a listener that plays the receipt printer, and
    // compares the message and the number of records for each fault.
    void receiptPrinterFaults()
    {
        QFETCH(EscPosListener::Behaviour, behaviour);
        QFETCH(QString, message);
        QFETCH(bool, recorded);
        // Must come before the printer and the fixture: locals are destroyed in reverse order, so
        // the listener is still there while the other two are taken down.
        EscPosListener listener(behaviour, 2000);
        PrinterConfig config;
        config.device = listener.address();
        PrinterLineDevice receiptPrinter(createPrintTarget(config));
        StatsFixture f(storedTickets(), DatabaseState::Ready, u"澄岚酒店"_qs, &receiptPrinter);
        QVERIFY(f.show());
        f.run();

        rightClickRow(f, 0);
        item(f, "ReprintItem")->trigger();
        menuOf(f)->hide();

        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // Only the end of the message is compared, because the table gives just its closing words.
        QVERIFY2(shown[0].text.endsWith(message), qPrintable(shown[0].text));
        QCOMPARE(reprintRecords(f.config).size(), recorded ? 1 : 0);
    }

    // Asks for a reprint from inside a running print job. The request must be turned away with a
    // message, leaving the receipt as the only job and no record.
    void reprintWhileAReceiptSpools()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        rightClickRow(f, 0);
        // The right click settles which row the action would copy, and the menu is closed before
        // printing starts.
        menuOf(f)->hide();
        bool reprinted = false;
        f.printer.device.setEventPump([&] {
            // exchange returns the old value, so the first call sees false and triggers the
            // action, and later calls see true and do nothing. Without this latch every turn of
            // the pump would ask again and the single box expected below would not hold.
            if (!std::exchange(reprinted, true)) {
                item(f, "ReprintItem")->trigger();
            }
        });

        f.print();

        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"Printing in progress."_qs);
        QCOMPARE(f.printed->jobs.size(), 1);
        QCOMPARE(reprintRecords(f.config), QStringList());
    }

    void exportWritesTheGridsRows()
    {
        StatsFixture f;
        QVERIFY(f.show());
        // The pattern leaves two of today's three tickets, so the file can be checked for holding
        // the filtered rows and not the whole day.
        StatsFixture::type(f.plateField(), u"京%"_qs);
        f.run();
        rightClickRow(f, 1);
        // Reprints the second row before the export, so that the file's count column has a value
        // other than 0 to show.
        item(f, "ReprintItem")->trigger();
        const QString csv = f.dir.filePath(u"grid.csv"_qs);
        // The answer has to be in place before the action runs, since the dialog is asked for
        // during trigger().
        FileDialog::setNextAnswer(csv);

        rightClickRow(f, 0);
        QVERIFY(item(f, "ExportCsvItem")->isEnabled());
        item(f, "ExportCsvItem")->trigger();
        menuOf(f)->hide();

        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(FileDialog::takeAsked().size(), 1);
        // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding of the Chinese text.
        QVERIFY(fileBytes(csv).startsWith("\xEF\xBB\xBF"));
        QList<QStringList> expected{ticketColumnNames() + QStringList{u"补打次数"_qs}};
        const QList<QStringList> shown = gridRows(f);
        QCOMPARE(shown.size(), 2);
        for (int row = 0; row < shown.size(); ++row) {
            // The count is appended to the five texts the grid shows: row 1 was reprinted once and
            // gets "1", row 0 gets "0".
            expected << shown.at(row) + QStringList{row == 1 ? u"1"_qs : u"0"_qs};
        }
        QCOMPARE(readCsvWithPython(csv), expected);
    }

    // A null path is the dialog's answer for cancel. The dialog must have been asked once, and
    // neither a file nor a message may follow.
    void cancelledDialogWritesNothing()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        FileDialog::setNextAnswer(QString());
        rightClickRow(f, 0);
        item(f, "ExportCsvItem")->trigger();
        menuOf(f)->hide();
        QCOMPARE(FileDialog::takeAsked().size(), 1);
        QCOMPARE(QDir(f.dir.path()).entryList({u"*.csv"_qs}, QDir::Files), QStringList());
        QCOMPARE(MessageBox::takeShown().size(), 0);
    }

    // The file names rooms and plates: it is private from its creation, also where it replaces a
    // file others could read, and the window says where it went. A later failure takes that back.
    void exportIsPrivateAndSaysWhere_data()
    {
        QTest::addColumn<bool>("replaces");
        QTest::newRow("new file") << false;
        QTest::newRow("replaces a file others may read") << true;
    }
    void exportIsPrivateAndSaysWhere()
    {
        QFETCH(bool, replaces);
        StatsFixture f;
        QVERIFY(f.show());
        StatsFixture::type(f.plateField(), u"京%"_qs);
        f.run();
        const QString csv = f.dir.filePath(u"grid.csv"_qs);
        if (replaces) {
            QFile old(csv);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old rows\n");
            old.close();
            // The read bits are added explicitly because the umask may have withheld them when the
            // file was created, and then the case would prove nothing.
            QVERIFY(old.setPermissions(old.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        }
        FileDialog::setNextAnswer(csv);
        rightClickRow(f, 0);
        item(f, "ExportCsvItem")->trigger();
        menuOf(f)->hide();

        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(fileMode(csv), 0600);
        // One header line and the two tickets that match the pattern.
        QCOMPARE(readCsvWithPython(csv).size(), 3);
        // No temporary file may stay beside the result. Hidden files are listed too, so one with a
        // leading dot would be found.
        QCOMPARE(QDir(f.dir.path()).entryList({u"*.part"_qs}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(statusLine(f), u"2 ticket(s) exported to %1"_qs.arg(csv));
        const QLabel* status = f.form->findChild<QLabel*>(u"StatusLabel"_qs);
        // The path can be longer than the label, so the visible text must fit the width while
        // statusLine reads the full path from the tooltip.
        QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());

        // An export into a folder that does not exist fails, and the earlier success message must
        // then disappear.
        FileDialog::setNextAnswer(f.dir.filePath(u"no such folder/grid.csv"_qs));
        item(f, "ExportCsvItem")->trigger();
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QCOMPARE(statusLine(f), QString());
    }

    void dialogStartsInTheDocumentsFolder_data()
    {
        QTest::addColumn<bool>("hasDocuments");
        QTest::newRow("documents folder") << true;
        QTest::newRow("none: the home folder") << false;
    }
    void dialogStartsInTheDocumentsFolder()
    {
        QFETCH(bool, hasDocuments);
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
        // With this variable unset, Qt looks for the user's folder settings under the temporary
        // home and not in the configuration of whoever runs the tests. Both variables must be set
        // before the dialog is asked for.
        const ScopedEnvironment userDirs("XDG_CONFIG_HOME", QByteArray());
        if (hasDocuments) {
            QVERIFY(QDir(home.path()).mkdir(u"Documents"_qs));
        }
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        // Cancelling is enough, since the suggested path is recorded when the dialog is asked.
        FileDialog::setNextAnswer(QString());
        rightClickRow(f, 0);
        item(f, "ExportCsvItem")->trigger();
        menuOf(f)->hide();

        const QList<FileDialog::Asked> asked = FileDialog::takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(
            asked[0].suggestedPath,
            QDir(home.path()).filePath(hasDocuments ? u"Documents/xiaoshou.csv"_qs : u"xiaoshou.csv"_qs));
    }

    // A popup is a window of its own and could take the application's menu font. The resolved
    // pixel sizes are compared, and the item must be tall enough for a line of the window's text.
    void menuTakesTheWindowsFont()
    {
        StatsFixture f;
        QVERIFY(f.show());
        f.run();
        rightClickRow(f, 0);
        QTRY_VERIFY(menuOf(f)->isVisible());
        QCOMPARE(QFontInfo(menuOf(f)->font()).pixelSize(), QFontInfo(f.form->font()).pixelSize());
        QVERIFY(menuOf(f)->actionGeometry(item(f, "ReprintItem")).height() >= f.form->fontMetrics().height());
        menuOf(f)->hide();
    }

    // Unlike a click below the rows of a finished run, there is no result here at all, so the
    // export is disabled along with the reprint.
    void nothingToExportBeforeARun()
    {
        StatsFixture f;
        QVERIFY(f.show());
        rightClickRow(f, -1);
        QTRY_VERIFY(menuOf(f)->isVisible());
        QVERIFY(!item(f, "ReprintItem")->isEnabled());
        QVERIFY(!item(f, "ExportCsvItem")->isEnabled());
        menuOf(f)->hide();
    }

    void testPageGoesToTheWindowsPrinter()
    {
        QTemporaryDir receipts;
        PrinterLineDevice pdfPrinter(std::make_unique<PdfFileTarget>(receipts.path()));
        StatsFixture f(storedTickets(), DatabaseState::Ready, u"西湖宾馆"_qs, &pdfPrinter);
        QVERIFY(f.show());
        // Before any run, on no row: the page needs neither.
        rightClickRow(f, -1);
        QTRY_VERIFY(menuOf(f)->isVisible());
        QAction* testPage = item(f, "TestPageItem");
        QVERIFY(testPage->isEnabled());
        // A real click on the item, unlike trigger(), also closes the menu, which the next line
        // waits for.
        QTest::mouseClick(menuOf(f), Qt::LeftButton, {}, menuOf(f)->actionGeometry(testPage).center());
        QTRY_VERIFY(!menuOf(f)->isVisible());

        QCOMPARE(MessageBox::takeShown().size(), 0);
        const QStringList files = QDir(receipts.path()).entryList({u"*.pdf"_qs}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QStringList lines = PdfTools::lines(QDir(receipts.path()).filePath(files.first()));
        QCOMPARE(lines.mid(0, 2), (QStringList{u"Test page"_qs, u"西湖宾馆"_qs}));
        QVERIFY2(lines.contains(u"0123456789"_qs), qPrintable(lines.join(u'\n')));
        // Nothing stored.
        QCOMPARE(dayQuery(*f.store, u"%"_qs, u"%"_qs).size(), storedTickets().size());
        QCOMPARE(reprintRecords(f.config), QStringList());
    }

    void testPageOnAReceiptPrinter_data()
    {
        QTest::addColumn<EscPosListener::Behaviour>("behaviour");
        QTest::addColumn<QString>("message"); // empty: printed
        QTest::newRow("ready") << EscPosListener::Behaviour::AnswerReady << QString();
        QTest::newRow("out of paper") << EscPosListener::Behaviour::AnswerPaperOut << u"打印机缺纸."_qs;
    }
    // The same steps serve both cases: an empty message means no box and some raster rows on the
    // paper, any other means that one box and no rows.
    void testPageOnAReceiptPrinter()
    {
        QFETCH(EscPosListener::Behaviour, behaviour);
        QFETCH(QString, message);
        EscPosListener listener(behaviour);
        PrinterConfig config;
        config.device = listener.address();
        PrinterLineDevice receiptPrinter(createPrintTarget(config));
        StatsFixture f(storedTickets(), DatabaseState::Ready, u"澄岚酒店"_qs, &receiptPrinter);
        QVERIFY(f.show());

        rightClickRow(f, -1);
        item(f, "TestPageItem")->trigger();
        menuOf(f)->hide();

        QStringList shown;
        for (const MessageBox::Shown& box : MessageBox::takeShown()) {
            shown << box.text;
        }
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
        // The bytes are decoded only once the connection has ended; before that, part of the page
        // could still be on its way.
        QVERIFY(listener.waitForEnded(1));
        const EscPosPaper paper = decodeEscPos(listener.received());
        QCOMPARE(paper.rasterRows > 0, message.isEmpty());
        // The window's printer takes its next receipt as before.
        QVERIFY(!receiptPrinter.isOpen());
        QCOMPARE(reprintRecords(f.config), QStringList());
    }
};

// The class is defined in a .cpp file, so the moc output has to be included after it for the slots
// to be found.
QTEST_MAIN(TestStatsReprint)
#include "tst_stats_reprint.moc"
