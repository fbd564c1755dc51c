#include "core/Settings.h"
#include "desk/UnitCTPrint.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "gui/Translations.h"
#include "print/PrintTargetFactory.h"
#include "print/PrinterLineDevice.h"
#include "store/TicketStoreFactory.h"
#include "support/EscPosListener.h"
#include "support/LockHolder.h"
#include "support/NoExitCodes.h"
#include "support/RecordingPrinter.h"
#include "support/WindowTests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
const QString Password = u"desk key"_qs;

// Runs once the next modal window is up, then closes it.
template <typename Look> void whenModalShows(Look look)
{
    QTimer::singleShot(0, [look] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        look(*modal);
        modal->close();
    });
}
} // namespace

// The desk with its translations installed, as the program starts it: the boxes of real faults
// read in Chinese, with the database's and the system's own text kept after ours.
class TestTranslationsBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareWindowTests();
        installDeskTranslations();
    }

    void cleanup() { MessageBox::takeShown(); }

    void faultsReadInChinese_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrong password")
            << u"password"_qs << false
            << u"数据库密码不对，或者这不是本程序的数据库（file is encrypted or is not a database）."_qs;
        QTest::newRow("no database file")
            << u"missing"_qs << false
            << u"数据库文件“DIR/data.db”不存在，请联系管理员用 ctprint-admin init 创建（unable to open database file）."_qs;
        QTest::newRow("empty database file")
            << u"empty"_qs << true
            << u"数据库“DIR/data.db”里没有本程序能用的票据表，请联系管理员用 ctprint-admin check 检查（no "
               u"such "
               u"table: xiaoshou）."_qs;
        QTest::newRow("settings readable by the group")
            << u"settings"_qs << false
            << u"设置文件 DIR/ctprint.ini 其他用户也能读，不能存放数据库密码；请管理员改为只有本人能读写 "
               u"(chmod "
               u"600 DIR/ctprint.ini)"_qs;
        QTest::newRow("password cut by a semicolon")
            << u"semicolon"_qs << false
            << u"设置文件“DIR/"
               u"ctprint.ini”中的数据库密码含有“;"
               u"”，在设置文件里它表示注释开始；请管理员给整个密码加上英文双引号 "
               u"(Password=\"...\")"_qs;
    }
    void faultsReadInChinese()
    {
        QFETCH(QString, fault);
        QFETCH(bool, connects);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString settingsPath = dir.filePath(u"ctprint.ini"_qs);
        Settings settings(settingsPath);
        settings.setValue(SettingsKey::DatabasePassword, Password);
        if (fault != u"missing") {
            createTicketDatabase(settings.databaseConfig());
        }
        if (fault == u"password") {
            settings.setValue(SettingsKey::DatabasePassword, u"not the key"_qs);
        } else if (fault == u"empty") {
            QFile::remove(dir.filePath(u"data.db"_qs));
            QFile file(dir.filePath(u"data.db"_qs));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (fault == u"settings") {
            QVERIFY(
                QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        } else if (fault == u"semicolon") {
            QFile file(settingsPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[Database]\nPassword=desk;key\n");
        }

        const std::unique_ptr<TicketStore> store = createTicketStore(settings.databaseConfig());
        RecordingPrinter printer;
        TFormCTPrint desk(settings, *store, printer.device, noExitCodes());
        desk.show();
        QVERIFY(QTest::qWaitForWindowActive(&desk));
        const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), connects ? 1 : 2);
        if (!connects) {
            // The texts the desk has always shown stay as they are.
            QCOMPARE(boxes.first().title, u"Error"_qs);
            QCOMPARE(boxes.first().text, u"提示：数据库连接出错！"_qs);
        }
        QCOMPARE(boxes.last().title, u"Ctprint"_qs);
        QCOMPARE(boxes.last().text, QString(shown).replace(u"DIR"_qs, QDir::toNativeSeparators(dir.path())));
    }

    // A ticket issued on a receipt printer that cannot be reached, or while another program holds
    // the database: the box says so in Chinese, SQLite's text after it.
    void issueFaultsReadInChinese_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("shown");
        const QString refusing = EscPosListener::refusingAddress();
        QTest::newRow("printer refuses the connection")
            << refusing << false
            << u"小票打印机“%1”拒绝连接，请检查打印机是否已开机，地址和端口是否正确."_qs.arg(refusing);
        QTest::newRow("no printer at the device path")
            << u"DIR/lp9"_qs << false
            << u"找不到小票打印机“DIR/lp9”，请检查打印机是否已插好并开机，以及 Printer/Device 设置."_qs;
        QTest::newRow("database locked by another program")
            << u"DIR/printer"_qs << true << u"数据库正被另一个程序使用，请稍后再试（database is locked）."_qs;
    }
    void issueFaultsReadInChinese()
    {
        QFETCH(QString, device);
        QFETCH(bool, locked);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        settings.setValue(SettingsKey::DatabasePassword, Password);
        settings.setValue(SettingsKey::PrinterDevice, QString(device).replace(u"DIR"_qs, dir.path()));
        createTicketDatabase(settings.databaseConfig());
        std::optional<LockHolder> lock;
        if (locked) {
            // A file takes the receipt as a printer would; the ticket's row cannot be stored.
            QFile file(dir.filePath(u"printer"_qs));
            QVERIFY(file.open(QIODevice::WriteOnly));
            lock.emplace(dir.filePath(u"data.db"_qs), Password);
            QVERIFY(lock->isHolding());
        }
        const std::unique_ptr<TicketStore> store = createTicketStore(settings.databaseConfig());
        PrinterLineDevice printer(createPrintTarget(settings.printerConfig()));
        TFormCTPrint desk(settings, *store, printer, noExitCodes());
        desk.show();
        QVERIFY(QTest::qWaitForWindowActive(&desk));
        QVERIFY(MessageBox::takeShown().isEmpty());

        desk.findChild<QLineEdit*>(u"Edit2"_qs)->setText(u"1208"_qs);
        desk.findChild<QLineEdit*>(u"Edit4"_qs)->setText(u"京A12345"_qs);
        desk.findChild<QLineEdit*>(u"Edit6"_qs)->setText(u"王芳"_qs);
        QTest::mouseClick(desk.findChild<QAbstractButton*>(u"FlatSpeedButton2"_qs), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!printer.isBusy(), 15000);
        const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QString(shown).replace(u"DIR"_qs, dir.path()));
    }

    // Qt's own translation is loaded for its dialogs, while the desk's boxes keep the toolkit's
    // English button texts.
    void boxButtonsStayEnglish_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QMessageBox::Ok) << u"OK"_qs;
        QTest::newRow("Yes") << int(QMessageBox::Yes) << u"&Yes"_qs;
    }
    void boxButtonsStayEnglish()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = QMessageBox::StandardButton(button);
        QString label;
        whenModalShows([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            QVERIFY(box);
            QVERIFY(box->button(which));
            label = box->button(which)->text();
        });
        MessageBox::setAnswerAllByDefault(false);
        MessageBox::show(nullptr, QMessageBox::Critical, u"Error"_qs, u"提示：数据库连接出错！"_qs, which,
                         which);
        MessageBox::setAnswerAllByDefault(true);
        QCOMPARE(label, text);
    }

    void fileDialogIsChinese()
    {
        const QString qtTranslation =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_zh_CN.qm"_qs;
        QVERIFY2(QFile::exists(qtTranslation), qPrintable(qtTranslation + u" is not installed"_qs));
        QStringList buttons;
        whenModalShows([&](QWidget& modal) {
            QVERIFY(qobject_cast<QFileDialog*>(&modal));
            for (const QAbstractButton* button : modal.findChild<QDialogButtonBox*>()->buttons()) {
                buttons << button->text();
            }
        });
        QTemporaryDir dir;
        FileDialog::getSaveFileName(nullptr, u"导出CSV"_qs, dir.filePath(u"tickets.csv"_qs),
                                    u"CSV (*.csv)"_qs);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"保存(&S)"_qs, u"取消"_qs}));
    }
};

QTEST_MAIN(TestTranslationsBoxes)
#include "tst_translations_boxes.moc"
