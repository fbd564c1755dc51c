// Start-up of the desk on bad database files and bad settings: each says what is wrong in the
// boxes start-up shows, the desk still comes up, and nothing changes the file.

#include "core/Settings.h"
#include "desk/StartupCheck.h"
#include "desk/UnitCTPrint.h"
#include "gui/MessageBox.h"
#include "store/TicketStoreFactory.h"
#include "support/FileBytes.h"
#include "support/KeyedSqlite.h"
#include "support/NoExitCodes.h"
#include "support/RecordingPrinter.h"
#include "support/SmallFilesystem.h"
#include "support/StoreShortcuts.h"
#include "support/WindowTests.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
const QString Password = u"startup key"_qs;
const QString ConnectionBox = u"提示：数据库连接出错！"_qs;

// What start-up showed: the boxes before the window, those while it is shown, and the error of
// an issue tried afterwards.
struct StartupResult
{
    QStringList beforeShow;
    QStringList onShow;
    QString issueError;
};

QStringList texts(const QList<MessageBox::Shown>& shown)
{
    QStringList result;
    for (const MessageBox::Shown& box : shown) {
        result << box.text;
    }
    return result;
}

// A new ticket database in the folder, as the setup tool makes it.
DatabaseConfig newDatabase(const QTemporaryDir& dir)
{
    DatabaseConfig config;
    config.path = dir.filePath(u"data.db"_qs);
    config.password = Password;
    createTicketDatabase(config);
    return config;
}

// Starts the desk as the program does, on these settings, and tries one issue.
StartupResult startDesk(const QString& settingsPath)
{
    StartupResult result;
    const Settings settings(settingsPath);
    RecordingPrinter printer;
    const auto store = createTicketStore(settings.databaseConfig());
    store->startConnecting();
    TFormCTPrint desk(settings, *store, printer.device, noExitCodes());
    result.beforeShow = texts(MessageBox::takeShown());
    desk.show();
    if (!QTest::qWaitForWindowExposed(&desk)) {
        return result;
    }
    result.onShow = texts(MessageBox::takeShown());
    desk.findChild<QLineEdit*>(u"Edit4"_qs)->setText(u"晋A1"_qs);
    QTest::mouseClick(desk.findChild<QAbstractButton*>(u"FlatSpeedButton2"_qs), Qt::LeftButton);
    result.issueError = texts(MessageBox::takeShown()).value(0);
    return result;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Overwrites a run of bytes in the middle of the file, as a failing disk would.
void damageMiddle(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    file.seek(size / 2);
    file.write(QByteArray(64, '\x5a'));
}

// Overwrites a run of bytes in each of `pages` pages spread over the file, as a failing disk would.
void damagePages(const QString& path, int pages)
{
    constexpr qint64 PageSize = 1024;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 count = file.size() / PageSize;
    for (int i = 1; i <= pages; ++i) {
        file.seek(count * i / (pages + 1) * PageSize + 100);
        file.write(QByteArray(64, '\x5a'));
    }
}

bool isRoot()
{
    return ::geteuid() == 0;
}
} // namespace

class TestDeskStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareWindowTests(); }

    void cleanup() { MessageBox::takeShown(); }

    void badDatabaseFiles_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("connectionBox");
        QTest::addColumn<QString>("error");
        QTest::newRow("zero-length file")
            << u"empty"_qs << false
            << u"The database \"PATH\" has no ticket table the desk can use; ctprint-admin check says what is wrong (no such table: xiaoshou)"_qs;
        QTest::newRow("a folder in the file's place")
            << u"folder"_qs << true
            << u"The database file \"PATH\" cannot be opened; this user must be able to read and write it and its folder (unable to open database file)"_qs;
        QTest::newRow("not a database")
            << u"garbage"_qs << true
            << u"The database password is wrong, or this is not the program's database (file is encrypted or is not a database)"_qs;
        QTest::newRow("file on a read-only disk")
            << u"read-only"_qs << true
            << u"The database file \"PATH\" cannot be opened; this user must be able to read and write it and its folder (unable to open database file)"_qs;
        QTest::newRow("file the user may not read")
            << u"unreadable"_qs << true
            << u"The database file \"PATH\" cannot be opened; this user must be able to read and write it and its folder (unable to open database file)"_qs;
    }
    void badDatabaseFiles()
    {
        QFETCH(QString, fault);
        QFETCH(bool, connectionBox);
        QFETCH(QString, error);
        if (fault == u"unreadable" && isRoot()) {
            QSKIP("root reads every file");
        }
        QTemporaryDir dir;
        SmallFilesystem disk(1024);
        const bool onDisk = fault == u"read-only";
        if (onDisk && !disk.problem().isEmpty()) {
            QSKIP(qPrintable(u"cannot mount a small filesystem: "_qs + disk.problem()));
        }
        const QString path = onDisk ? disk.filePath(u"data.db"_qs) : dir.filePath(u"data.db"_qs);
        error.replace(u"PATH"_qs, path);
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        settings.setValue(SettingsKey::DatabasePassword, Password);
        settings.setValue(SettingsKey::DatabasePath, path);
        if (fault == u"empty") {
            writeFile(path, {});
        } else if (fault == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (fault == u"garbage") {
            writeFile(path, QByteArray(8192, '\x17'));
        } else {
            createTicketDatabase(settings.databaseConfig());
            if (fault == u"read-only") {
                QVERIFY(disk.remount(true));
            } else {
                QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            }
        }
        const QByteArray before = QFileInfo(path).isFile() ? fileBytes(path) : QByteArray();

        const StartupResult result = startDesk(settings.filePath());

        QCOMPARE(result.beforeShow, connectionBox ? QStringList{ConnectionBox} : QStringList{});
        QCOMPARE(result.onShow, QStringList{error});
        QCOMPARE(result.issueError, error);
        if (QFileInfo(path).isFile()) {
            QCOMPARE(fileBytes(path), before);
        }
        QVERIFY(!QFile::exists(path + u"-journal"_qs));
    }

    void damagedPageIsFoundInTheBackground()
    {
        QTemporaryDir dir;
        const DatabaseConfig config = newDatabase(dir);
        {
            const auto store = createTicketStore(config);
            for (int i = 0; i < 400; ++i) {
                appendTicket(*store, {QString::number(i), u"京A%1"_qs.arg(i), u"甲"_qs, u"2026-12-16"_qs,
                                      u"08:00:00"_qs});
            }
        }
        KeyedSqlite(config.path, Password).execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_qs);
        damageMiddle(config.path);

        StartupCheck check(config);
        QSignalSpy finished(&check, &StartupCheck::finished);
        check.start();
        QVERIFY(finished.wait(20000));
        const QString problem = finished.at(0).at(0).toString();
        QVERIFY2(problem.contains(u"is damaged"_qs), qPrintable(problem));
        QVERIFY(problem.contains(u"restore the database from its last backup"_qs));
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
    }

    // Four damaged pages of a busy file make SQLite's hundred findings: the box names a few and
    // stays on the screen with its OK button.
    void damageBoxFitsTheScreen()
    {
        QTemporaryDir dir;
        const DatabaseConfig config = newDatabase(dir);
        KeyedSqlite file(config.path, Password);
        file.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                     u"INSERT INTO xiaoshou SELECT i, '京A' || i, '甲', '2026-12-16', '08:00:00' FROM n"_qs);
        file.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_qs);
        damagePages(config.path, 4);

        StartupCheck check(config);
        QSignalSpy finished(&check, &StartupCheck::finished);
        check.start();
        QVERIFY(finished.wait(20000));
        const QString problem = finished.at(0).at(0).toString();
        const QStringList lines = problem.split(u'\n');
        QVERIFY2(lines.size() == 6, qPrintable(problem));
        QCOMPARE(lines.first(), u"The database file \"%1\" is damaged:"_qs.arg(config.path));
        for (const QString& finding : lines.mid(1, 3)) {
            QVERIFY2(finding.startsWith(u"Page "_qs), qPrintable(finding));
        }
        QVERIFY2(QRegularExpression(u"^… and \\d+ more$"_qs).match(lines[4]).hasMatch(),
                 qPrintable(lines[4]));
        QVERIFY(
            lines[5].contains(u"run ctprint-admin check and restore the database from its last backup"_qs));

        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        const auto box = MessageBox::create(nullptr, shown[0].icon, shown[0].title, shown[0].text,
                                            shown[0].buttons, shown[0].defaultButton);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // The desk's smallest screen, less a title bar.
        QVERIFY2(box->height() <= 1024 - 40, qPrintable(QString::number(box->height())));
        QVERIFY(box->width() <= 1280);
        const QAbstractButton* ok = box->button(QMessageBox::Ok);
        QVERIFY(box->rect().contains(QRect(ok->mapTo(box.get(), QPoint(0, 0)), ok->size())));
    }

    void backgroundCheckWaitsForTheWindowsFirstPaint()
    {
        QTemporaryDir dir;
        const DatabaseConfig config = newDatabase(dir);
        QWidget window;
        window.resize(200, 100);
        StartupCheck check(config);
        QSignalSpy finished(&check, &StartupCheck::finished);

        check.startAfterFirstPaint(window);
        // A check takes a few tens of milliseconds here: none has run while nothing is painted.
        QVERIFY(!finished.wait(500));
        window.show();

        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        // Painted again, it does not check again.
        window.update();
        QVERIFY(!finished.wait(500));
        QCOMPARE(finished.size(), 1);
    }

    void soundDatabasePassesTheBackgroundCheck()
    {
        QTemporaryDir dir;
        const DatabaseConfig config = newDatabase(dir);
        StartupCheck check(config);
        QSignalSpy finished(&check, &StartupCheck::finished);
        check.start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void settingsThatExplainThemselves_data()
    {
        QTest::addColumn<QByteArray>("settings"); // empty: no settings file at all
        QTest::addColumn<QString>("error");       // SETTINGS stands for the file's path
        QTest::newRow("no settings file")
            << QByteArray()
            << u"The settings file \"SETTINGS\" does not exist (ctprint-admin init creates it together "
               u"with the database)"_qs;
        QTest::newRow("garbage")
            << QByteArray("\x01\x02\xff\xfe garbage\n")
            << u"The settings file \"SETTINGS\" holds no database password (Database/Password)"_qs;
        QTest::newRow("no password")
            << QByteArray("[Printer]\nPdfDirectory=receipts\n")
            << u"The settings file \"SETTINGS\" holds no database password (Database/Password)"_qs;
        QTest::newRow("unquoted ; in the password")
            << QByteArray("[Database]\nPassword=ab;cd\n")
            << u"The database password in the settings file \"SETTINGS\" holds a \";\", which starts a "
               u"comment there; "
               u"put the whole value in double quotes (Password=\"...\")"_qs;
        QTest::newRow("unknown backend")
            << QByteArray("[Database]\nBackend=oracle\nPassword=x\n")
            << u"Unknown database backend: oracle (Database/Backend in the settings file \"SETTINGS\" may be "
               u"sqlcipher or postgresql)"_qs;
        QTest::newRow("port that is not a number")
            << QByteArray("[Database]\nBackend=postgresql\nPassword=x\n[PostgreSQL]\nPort=abc\n")
            << u"PostgreSQL/Port in the settings file \"SETTINGS\" is not a port number: \"abc\""_qs;
    }
    void settingsThatExplainThemselves()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ctprint.ini"_qs);
        if (!settings.isEmpty()) {
            writeFile(path, settings);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const QString expected = error.replace(u"SETTINGS"_qs, path);

        const StartupResult result = startDesk(path);

        QCOMPARE(result.beforeShow, QStringList{ConnectionBox});
        QCOMPARE(result.onShow, QStringList{expected});
        QCOMPARE(result.issueError, expected);
        QCOMPARE(QFile::exists(path), !settings.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(u"data.db"_qs)));
    }
};

QTEST_MAIN(TestDeskStartup)
#include "tst_desk_startup.moc"
