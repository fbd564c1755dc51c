// `ctprint-admin check`, run as the real program on a healthy database and on damaged ones.

#include "AdminFixture.h"
#include "support/PrivateSettings.h"
#include "support/StoreShortcuts.h"

#include "support/FileModes.h"
#include "support/KeyedSqlite.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace {
// Each test builds its own AdminFixture, brings the database, settings or backup folder into a
// known state, starts the admin program with `check`, and judges it by exit code and printed
// lines. A problem must give exit code 1 and the closing line "The check found problems."; a WARN
// line alone leaves the exit code at 0 and the verdict healthy. The faults and the backup ages are
// tables: a _data method lists the rows, and the method of the same name sets up one row, runs the
// program and compares. Damage is the link between such a row and the switch that spoils the
// fixture.
enum class Damage
{
    FlippedByte,
    MissingIndex,
    SettingsOthersCanRead,
    WrongKey,
    InterruptedPasswordChange,
};

// What the check says of the system's daily backup.
#ifdef Q_OS_WIN
const QString MakesOneDaily = u"the scheduled task \"ctprint backup\" of the installer makes one daily"_qs;
// Part of the expected WARN line for an old backup; it has to match the program's wording on this
// platform exactly.
const QString DailyBackupStatus = u"schtasks /query /tn \"ctprint backup\" /v"_qs;
#else
const QString MakesOneDaily = u"systemctl enable --now ctprint-backup.timer makes one daily"_qs;
const QString DailyBackupStatus = u"systemctl status ctprint-backup.timer"_qs;
#endif

// Flips one bit in the middle of the file, in a page of tickets.
void flipByte(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // For a file of 40960 bytes this is 20480 + 100 = 20580, so the flip lands inside the file's
    // middle and not exactly on its half.
    const qint64 offset = file.size() / 2 + 100;
    QVERIFY(file.seek(offset));
    const char original = file.read(1).at(0);
    // Reading moved the position on by one byte; without seeking back, the write would change the
    // byte after the one that was read.
    QVERIFY(file.seek(offset));
    // XOR with a single set bit cannot give the same byte back: 0x41 becomes 0x51, and 0x51
    // becomes 0x41.
    QCOMPARE(file.write(QByteArray(1, char(original ^ 0x10))), 1);
}
} // namespace

// Qt Test finds the private slots by name and runs a method once for each row that its _data
// partner adds.
class TestAdminCheck : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test method and again before each data row; a skip raised in here keeps
    // that test or row from running.
    void init() { SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE(); }
    void healthyDatabasePasses();
    void eachFaultFailsWithItsReason_data();
    void eachFaultFailsWithItsReason();
    void exitsWithoutTicketAreANote();
    void newestBackupsAge_data();
    void newestBackupsAge();
};

void TestAdminCheck::healthyDatabasePasses()
{
    AdminFixture f;
    const auto store = f.store();
    // The earlier day has the later clock time, so the expected "last issued 2026-12-01 08:15:00"
    // can come out only if the date counts before the time.
    appendTicket(*store, {u"8201"_qs, u"京A1"_qs, u"张三"_qs, u"2026-11-30"_qs, u"23:00:00"_qs});
    appendTicket(*store, {u"8202"_qs, u"京A2"_qs, u"李四"_qs, u"2026-12-01"_qs, u"08:15:00"_qs});

    const AdminRun run = f.run({u"check"_qs});

    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(!out.contains(u"FAIL"_qs), run.out.constData());
    // The phrases are looked for one by one, so the order of the lines and the text around each
    // phrase are left open.
    for (const QString& expected :
         {u"is private to its owner"_qs, u"opens with the password in the settings"_qs,
          u"PRAGMA integrity_check: ok"_qs, u"table xiaoshou is present"_qs,
          u"index xiaoshou_date is present"_qs, u"2 tickets, the last issued 2026-12-01 08:15:00"_qs}) {
        QVERIFY2(out.contains(expected), qPrintable(expected));
    }
    // The program opens the database with this password, yet its report must not repeat it.
    QVERIFY(!run.out.contains(f.config.password.toUtf8()));
}

// Runs the check three times on one database: without an exit table, with an exit for both
// tickets, and after one of these tickets is removed.
void TestAdminCheck::exitsWithoutTicketAreANote()
{
    AdminFixture f;
    const auto store = f.store();
    const TicketRecord kept{u"8201"_qs, u"京A1"_qs, u"张三"_qs, u"2026-12-01"_qs, u"08:00:00"_qs};
    const TicketRecord removed{u"8202"_qs, u"京A2"_qs, u"李四"_qs, u"2026-12-01"_qs, u"08:15:00"_qs};
    // Gives the first run a database without the exit table. The later runs expect the table
    // again, so recording an exit has to bring it back.
    KeyedSqlite(f.config.path, f.config.password).execute(u"DROP TABLE xiaoshou_chuchang"_qs);
    appendTicket(*store, kept);
    appendTicket(*store, removed);
    // "%" matches any date and any plate. The loop below relies on the ids coming in the order of
    // appending: index 0 is `kept`, index 1 is `removed`.
    const QList<qint64> ids = store->dayRows(u"%"_qs, u"%"_qs).rowIds;

    const AdminRun before = f.run({u"check"_qs});
    QCOMPARE(before.exitCode, 0);
    QVERIFY2(before.out.contains(
                 "ok    no exits recorded yet (table xiaoshou_chuchang is made at the first exit)\n"),
             before.out.constData());

    for (int i = 0; i < 2; ++i) {
        const TicketRecord& ticket = i == 0 ? kept : removed;
        // The exit is recorded under the ticket's row id together with the ticket's own date and
        // time of issue.
        store->recordExit(ids.at(i), ticket.date, ticket.time,
                          TicketExit{u"2026-12-01"_qs, u"09:00:00"_qs, u"北门"_qs});
    }
    const AdminRun allKept = f.run({u"check"_qs});
    QVERIFY2(allKept.out.contains("ok    table xiaoshou_chuchang is present, 2 exits recorded\n"
                                  "ok    0 exits have no ticket\n"),
             allKept.out.constData());

    // Only the ticket goes; its exit row stays. That is why the last run still counts 2 exits but
    // finds 1 of them without a ticket.
    store->removeTicket(ids.at(1));
    const AdminRun run = f.run({u"check"_qs});

    // An exit whose ticket is gone is a note and no fault, so the exit code must stay 0 in spite
    // of the WARN line.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        run.out.contains("ok    table xiaoshou_chuchang is present, 2 exits recorded\n"
                         "WARN  1 exits have no ticket (their tickets were removed after the car left)\n"),
        run.out.constData());
    QVERIFY(run.out.endsWith("The database is healthy.\n"));
}

void TestAdminCheck::eachFaultFailsWithItsReason_data()
{
    QTest::addColumn<Damage>("damage");
    // Only a part of the output that must appear, so a row stays valid if the damage makes the
    // check print other lines as well.
    QTest::addColumn<QString>("reason");
    QTest::newRow("flipped byte in a data page") << Damage::FlippedByte << u"FAIL  PRAGMA integrity_check"_qs;
    QTest::newRow("missing index") << Damage::MissingIndex
                                   << u"FAIL  index xiaoshou_date on 日期 is missing"_qs;
    QTest::newRow("settings others can read")
        << Damage::SettingsOthersCanRead << u"is open to other users"_qs;
    QTest::newRow("wrong key")
        << Damage::WrongKey
        << u"does not open with the password in the settings: The database password is "
           u"wrong, or this is not the program's database (file is encrypted or is not a "
           u"database)"_qs;
    QTest::newRow("interrupted password change")
        << Damage::InterruptedPasswordChange << u"A password change was interrupted"_qs;
}

void TestAdminCheck::eachFaultFailsWithItsReason()
{
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    AdminFixture f;
    {
        // The inner block ends the life of `store` before the damage is done, so the file is not
        // changed under a store this test still holds.
        const auto store = f.store();
        // Enough rows that the middle of the file, where flipByte aims, holds tickets.
        for (int i = 0; i < 300; ++i) {
            appendTicket(*store, {QString::number(i), u"京A"_qs + QString::number(i), u"张三"_qs,
                                  u"2026-12-01"_qs, u"12:00:00"_qs});
        }
    }
    switch (damage) {
    case Damage::FlippedByte:
        flipByte(f.config.path);
        break;
    case Damage::MissingIndex:
        // The index is dropped with the right key, so the file stays readable and the missing
        // index is the fault to be found.
        KeyedSqlite(f.config.path, f.config.password).execute(u"DROP INDEX xiaoshou_date"_qs);
        break;
    case Damage::SettingsOthersCanRead:
        // Made private to its owner (0600), now open to others.
        SET_FILE_MODE(f.settingsPath,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        break;
    case Damage::WrongKey:
        // The setting is changed and the database left alone: the file is intact, but the program
        // now tries it with a key that does not fit.
        Settings(f.settingsPath).setValue(SettingsKey::DatabasePassword, u"not the key"_qs);
        break;
    case Damage::InterruptedPasswordChange:
        // Leaves a pending password beside the unchanged current one. The temporary QSettings
        // writes its changes to the file when it is destroyed at the end of this statement, before
        // the program starts.
        QSettings(f.settingsPath, QSettings::IniFormat)
            .setValue(u"Database/PendingPassword"_qs, u"next key"_qs);
        break;
    }

    const AdminRun run = f.run({u"check"_qs});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.out).contains(reason), run.out.constData());
    QVERIFY(run.out.endsWith("The check found problems.\n"));
}

void TestAdminCheck::newestBackupsAge_data()
{
    QTest::addColumn<QList<qint64>>("ages"); // of the dated copies in the backup folder, in seconds
    QTest::addColumn<QStringList>("others"); // other files there
    QTest::addColumn<QString>("keepSetting");
    QTest::addColumn<QString>("line"); // FOLDER stands for the backup folder
    QTest::addColumn<int>("exitCode");
    constexpr qint64 Hour = 3600;
    constexpr qint64 Day = 24 * Hour;
    const QString none =
        u"WARN  no backup in FOLDER yet (ctprint-admin backup --dated makes one; "_qs + MakesOneDaily + u')';
    QTest::newRow("no folder") << QList<qint64>() << QStringList() << QString() << none << 0;
    // The first name has no time of day and the second has an extra suffix, so neither counts as a
    // dated copy and the answer is the same as for no folder.
    QTest::newRow("only files of other names")
        << QList<qint64>() << QStringList{u"ctprint-2026-12-01.db"_qs, u"ctprint-2026-12-01-000000.db.bak"_qs}
        << QString() << none << 0;
    // The newest copy is second in the list, in the next row it is first; picking by position
    // would fail one of the two. 25 * 60 = 1500 seconds must read as 25 minutes.
    QTest::newRow("from this hour") << QList<qint64>{20 * Day, 25 * 60} << QStringList() << QString()
                                    << u"ok    the newest backup, FOLDER/NEWEST, is 25 minutes old"_qs << 0;
    QTest::newRow("from last night") << QList<qint64>{5 * Hour, 2 * Day} << QStringList() << QString()
                                     << u"ok    the newest backup, FOLDER/NEWEST, is 5 hours old"_qs << 0;
    // 3 * Day + Hour is 262800 seconds and must read as "3 days", without the odd hour. An old
    // backup is a warning, so the exit code stays 0.
    QTest::newRow("stopped days ago")
        << QList<qint64>{9 * Day, 3 * Day + Hour} << QStringList() << QString()
        << u"WARN  the newest backup, FOLDER/NEWEST, is 3 days old (is the daily backup running? "_qs +
               DailyBackupStatus + u')'
        << 0;
    // A recent copy exists, yet a keep setting of -3 is a FAIL and gives exit code 1.
    QTest::newRow("Backup/Keep not a number") << QList<qint64>{Hour} << QStringList() << u"-3"_qs
                                              << u"FAIL  Backup/Keep in the settings file"_qs << 1;
}

void TestAdminCheck::newestBackupsAge()
{
    QFETCH(QList<qint64>, ages);
    QFETCH(QStringList, others);
    QFETCH(QString, keepSetting);
    QFETCH(QString, line);
    QFETCH(int, exitCode);
    AdminFixture f;
    // An empty text means that the row leaves the fixture's setting as it is.
    if (!keepSetting.isEmpty()) {
        Settings(f.settingsPath).setValue(SettingsKey::BackupKeep, keepSetting);
    }
    const QString folder = f.dir.filePath(u"backups"_qs);
    QString newest;
    // The "no folder" row must run without the folder, so it is made only if files go into it.
    if (!ages.isEmpty() || !others.isEmpty()) {
        QVERIFY(QDir().mkdir(folder));
    }
    // Taken once, so that the names of the copies differ by exactly the ages of the row.
    const QDateTime now = QDateTime::currentDateTime();
    for (const qint64 age : ages) {
        // The age exists only in the name, since the files are all created now and are empty. An
        // age of 1500 seconds at 12:30:00 on 2026-12-01 gives ctprint-2026-12-01-120500.db.
        const QString name = now.addSecs(-age).toString(u"'ctprint-'yyyy-MM-dd-HHmmss'.db'"_qs);
        QFile copy(QDir(folder).filePath(name));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // The smallest age belongs to the newest copy.
        if (age == *std::min_element(ages.begin(), ages.end())) {
            newest = name;
        }
    }
    for (const QString& name : others) {
        QFile other(QDir(folder).filePath(name));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }

    const AdminRun run = f.run({u"check"_qs});

    QCOMPARE(run.exitCode, exitCode);
    QStringList lines = QString::fromUtf8(run.out).split(u'\n');
    // Output that ends in a line break splits into a last empty element; it has to go before the
    // verdict can be taken off the end.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeLast(),
             exitCode == 0 ? u"The database is healthy."_qs : u"The check found problems."_qs);
    // The temporary folder and the name of the newest copy are known only now, so the rows hold
    // placeholders for them.
    line.replace(u"FOLDER"_qs, folder).replace(u"NEWEST"_qs, newest);
    // With the verdict taken off, the last line left must be the one about backups. Comparing only
    // its start lets the FAIL row leave out the rest of the message.
    QVERIFY2(lines.last().startsWith(line), run.out.constData());
}

// Makes a main() with a QCoreApplication, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAdminCheck)
#include "tst_admin_check.moc"
