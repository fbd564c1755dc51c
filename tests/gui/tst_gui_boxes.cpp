// The message boxes as shown: wide enough for a window manager to show their whole title beside
// its buttons, with their text as given.

#include "gui/ErrorBox.h"
#include "gui/MessageBox.h"
#include "support/WindowTests.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

class TestGuiBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }

    void titleFitsBesideTheTitleBarsButtons_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("paper out") << u"Ctprint"_qs << standardErrorText(u"打印机缺纸"_qs);
        QTest::newRow("long title, short text") << u"Ctprint 停车场小票打印 (前台二号机)"_qs << u"OK."_qs;
        QTest::newRow("no text") << u"Ctprint"_qs << QString();
    }
    void titleFitsBesideTheTitleBarsButtons()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        const auto box =
            MessageBox::create(nullptr, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));

        // Besides its bold title, openbox's title bar took about 70 pixels for the window's icon,
        // three buttons and their gaps (with a title font 13 pixels high), and cut "ctprint" short
        // in a box 147 pixels wide: five and a half lines, and the title's own padding.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics titleFont(bold);
        const int needed = titleFont.horizontalAdvance(title) + 8 * titleFont.height();
        QVERIFY2(box->width() >= needed, qPrintable(u"%1 < %2"_qs.arg(box->width()).arg(needed)));
        QCOMPARE(box->findChild<QLabel*>(u"qt_msgbox_label"_qs)->text(), text);
    }
};

QTEST_MAIN(TestGuiBoxes)
#include "tst_gui_boxes.moc"
