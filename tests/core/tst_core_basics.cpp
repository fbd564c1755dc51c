#include "core/ApplicationTitle.h"
#include "gui/DesignScale.h"
#include "gui/ErrorBox.h"
#include "gui/Guard.h"
#include "gui/MessageBox.h"

#include <QTest>

#include <stdexcept>

class TestCoreBasics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setAnswerAllByDefault(true); }

    void errorText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exclamation") << u"提示：出错!"_qs << u"提示：出错!"_qs;
        QTest::newRow("full stop") << u"Disk full."_qs << u"Disk full."_qs;
        QTest::newRow("closing parenthesis") << u"failed (code 5)"_qs << u"failed (code 5)"_qs;
        QTest::newRow("blank") << u"failed "_qs << u"failed "_qs;
        QTest::newRow("letter") << u"Printing in progress"_qs << u"Printing in progress."_qs;
        QTest::newRow("digit") << u"error 26"_qs << u"error 26."_qs;
        QTest::newRow("Chinese character") << u"数据库连接出错"_qs << u"数据库连接出错."_qs;
        QTest::newRow("slash is above the full stop") << u"a/b/"_qs << u"a/b/."_qs;
        QTest::newRow("hyphen is below it") << u"a-"_qs << u"a-"_qs;
        QTest::newRow("empty") << QString() << QString();
    }
    void errorText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(standardErrorText(message), shown);
    }

    void guardReportsEscapingErrors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("program error") << 0;
        QTest::newRow("library exception") << 1;
    }
    void guardReportsEscapingErrors()
    {
        QFETCH(int, kind);
        setApplicationTitle(u"Ctprint"_qs);
        bool reachedAfterError = false;
        guarded([&] {
            if (kind == 0) {
                throw Error(u"file is encrypted or is not a database"_qs);
            }
            throw std::runtime_error("Connection refused");
            reachedAfterError = true;
        });
        QVERIFY(!reachedAfterError);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].title, u"Ctprint"_qs);
        QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(shown[0].text,
                 kind == 0 ? u"file is encrypted or is not a database."_qs : u"Connection refused."_qs);
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << u"/usr/bin/ctprint"_qs << u"ctprint"_qs;
        QTest::newRow("upper case after the first") << u"/opt/CTPrint"_qs << u"Ctprint"_qs;
        QTest::newRow("cut before the first dot") << u"/opt/CtPrint.v2.exe"_qs << u"Ctprint"_qs;
        QTest::newRow("dot in the folder only") << u"/opt/desk.d/ctprint"_qs << u"ctprint"_qs;
        QTest::newRow("Chinese name") << u"/opt/停车ABC"_qs << u"停车abc"_qs;
    }
    void applicationTitle()
    {
        QFETCH(QString, executable);
        QFETCH(QString, title);
        QCOMPARE(applicationTitleFor(executable), title);
    }

    void designScaling_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("scaled");
        QTest::newRow("same font") << 510 << 24 << 24 << 510;
        QTest::newRow("smaller font rounds half up") << 510 << 22 << 24 << 468;
        QTest::newRow("smaller font rounds down") << 477 << 22 << 24 << 437;
        QTest::newRow("larger font") << 137 << 28 << 24 << 160;
        QTest::newRow("zero stays") << 0 << 22 << 24 << 0;
    }
    void designScaling()
    {
        QFETCH(int, pixels);
        QFETCH(int, actual);
        QFETCH(int, design);
        QFETCH(int, scaled);
        QCOMPARE(scaledDesignPixels(pixels, actual, design), scaled);
    }
};

QTEST_MAIN(TestCoreBasics)
#include "tst_core_basics.moc"
