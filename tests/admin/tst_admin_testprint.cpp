// `ctprint-admin test-print`, run as the real program: the page reaches the printer the settings
// name, the report says where, a failure is one line and a non-zero exit, and nothing is stored.

#include "AdminFixture.h"
#include "support/PrivateSettings.h"
#include "support/StoreShortcuts.h"

#include "support/EscPosDecoder.h"
#include "support/EscPosListener.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QTest>

namespace {
qsizetype storedTickets(const AdminFixture& f)
{
    return dayQuery(*f.store(), u"%"_qs, u"%"_qs).size();
}
} // namespace

class TestAdminTestprint : public QObject
{
    Q_OBJECT

private slots:
    void init() { SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE(); }
    void pdfFolder();
    void receiptPrinter();
    void cupsDefaultPrinter();
    void failsWithOneLine_data();
    void failsWithOneLine();
};

void TestAdminTestprint::pdfFolder()
{
    AdminFixture f;
    Settings settings(f.settingsPath);
    settings.setValue(SettingsKey::PdfDirectory, u"receipts"_qs);
    settings.setValue(SettingsKey::ShopName, u"西湖宾馆"_qs);
    appendTicket(*f.store(), {u"1208"_qs, u"京A12345"_qs, u"王芳"_qs, u"2026-03-01"_qs, u"08:30:15"_qs});
    const QByteArray databaseBefore = fileBytes(f.config.path);

    const AdminRun run = f.run({u"test-print"_qs});

    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QString folder = f.dir.filePath(u"receipts"_qs);
    QCOMPARE(run.out,
             u"Printed the test page on PDF files in the folder %1\n"_qs.arg(QDir::toNativeSeparators(folder))
                 .toUtf8());
    const QStringList pdfs = QDir(folder).entryList({u"*.pdf"_qs});
    QCOMPARE(pdfs.size(), 1);
    SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR();
    const QStringList lines = PdfTools::lines(QDir(folder).filePath(pdfs.first()));
    QCOMPARE(lines.mid(0, 2), (QStringList{u"Test page"_qs, u"西湖宾馆"_qs}));
    QVERIFY2(lines.contains(u"中文：停车票据打印测试"_qs), qPrintable(lines.join(u'\n')));
    // Nothing stored: the one ticket is all there is, and the file is as it was.
    QCOMPARE(storedTickets(f), 1);
    QCOMPARE(fileBytes(f.config.path), databaseBefore);
}

void TestAdminTestprint::receiptPrinter()
{
    EscPosListener listener(EscPosListener::Behaviour::AnswerReady);
    AdminFixture f;
    Settings(f.settingsPath).setValue(SettingsKey::PrinterDevice, listener.address());

    const AdminRun run = f.run({u"test-print"_qs});

    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(
        run.out,
        u"Printed the test page on the ESC/POS receipt printer %1\n"_qs.arg(listener.address()).toUtf8());
    QVERIFY(listener.waitForEnded(1));
    const EscPosPaper paper = decodeEscPos(listener.received());
    QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
    QVERIFY2(paper.commands.startsWith(u"S@v"_qs), qPrintable(paper.commands));
    QCOMPARE(paper.image.width(), PrinterConfig::DefaultDots);
    // Its eleven lines, the address wrapped onto a second.
    QCOMPARE(inkBands(paper.image).size(), 11);
    QCOMPARE(storedTickets(f), 0);
}

void TestAdminTestprint::cupsDefaultPrinter()
{
    const QString queue = qEnvironmentVariable("CTPRINT_TEST_CUPS_QUEUE");
    if (queue.isEmpty()) {
        QSKIP("CTPRINT_TEST_CUPS_QUEUE is not set: start the test printer with scripts/services/cups.sh");
    }
    AdminFixture f;

    const AdminRun run = f.run({u"test-print"_qs});

    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"Printed the test page on the CUPS printer %1\n"_qs.arg(queue).toUtf8());
}

void TestAdminTestprint::failsWithOneLine_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // LISTENER stands for the listener's address
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");
    QTest::newRow("printer refuses the connection")
        << u"Printer/Device"_qs << EscPosListener::refusingAddress() << QStringList()
        << u" refused the connection"_qs;
    QTest::newRow("printer out of paper")
        << u"Printer/Device"_qs << u"LISTENER"_qs << QStringList() << u"打印机缺纸"_qs;
    QTest::newRow("no such device") << u"Printer/Device"_qs << u"lp9"_qs << QStringList() << u"lp9"_qs;
    QTest::newRow("width that is not one")
        << u"Printer/Dots"_qs << u"380"_qs << QStringList() << u"is not a printable width in dots"_qs;
    QTest::newRow("folder that cannot be made") << u"Printer/PdfDirectory"_qs << u"ctprint.ini/receipts"_qs
                                                << QStringList() << u"Cannot create the receipt folder"_qs;
}

void TestAdminTestprint::failsWithOneLine()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    EscPosListener listener(EscPosListener::Behaviour::AnswerPaperOut);
    AdminFixture f;
    Settings settings(f.settingsPath);
    settings.setValue(key, QString(value).replace(u"LISTENER"_qs, listener.address()));
    if (key == u"Printer/Dots"_qs) {
        settings.setValue(SettingsKey::PrinterDevice, listener.address());
    }

    const AdminRun run = f.run(QStringList{u"test-print"_qs} + options);

    QVERIFY(run.exitCode > 0);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("ctprint-admin: ") && run.err.endsWith('\n') && run.err.count('\n') == 1,
             run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(expected), run.err.constData());
    QCOMPARE(QDir(f.dir.path()).entryList({u"*.pdf"_qs}, QDir::Files, QDir::NoSort).size(), 0);
    QCOMPARE(storedTickets(f), 0);
}

QTEST_GUILESS_MAIN(TestAdminTestprint)
#include "tst_admin_testprint.moc"
