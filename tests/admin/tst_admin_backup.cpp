// `ctprint-admin backup`, run as the real program while another desk process issues tickets.

#include "AdminFixture.h"
#include "support/PrivateSettings.h"
#include "support/StoreShortcuts.h"

#include "support/FileBytes.h"
#include "support/FileModes.h"
#include "support/KeyedSqlite.h"
#include "support/SmallFilesystem.h"
#include "support/SystemReasons.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The names of the copies taken at these times.
QStringList dated(const QList<QDateTime>& times)
{
    QStringList names;
    for (const QDateTime& time : times) {
        names << time.toString(u"'ctprint-'yyyy-MM-dd-HHmmss'.db'"_qs);
    }
    return names;
}

// What lies in a backup folder beside the dated copies, and must stay: names close to theirs, a
// folder and a symbolic link of their form, a copy cut short.
const QStringList Foreign{
    u"ctprint-2020-01-01-000000.db.bak"_qs, u"ctprint-2020-01-01.db"_qs,
    u"ctprint-2020-13-01-000000.db"_qs,     u"ctprint-2020-01-01-000000.db.partial-Ab12Cd"_qs,
    u"Ctprint-2020-01-01-000000.db"_qs,     u"notes.txt"_qs};
const QString ForeignFolder = u"ctprint-2020-01-02-000000.db"_qs;
// A symbolic link of their form; on Windows QFile::link makes a shortcut, a file of its own, and no
// link is made.
#ifdef Q_OS_WIN
const QStringList ForeignLinks;
#else
const QStringList ForeignLinks{u"ctprint-2020-01-03-000000.db"_qs};
#endif
} // namespace

class TestAdminBackup : public QObject
{
    Q_OBJECT

private slots:
    void init() { SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE(); }
    void copyWhileAnotherDeskIssues();
    void neverReplacesAFile_data();
    void neverReplacesAFile();
    void unwritableFolderLeavesNothing();
    void fullDiskLeavesNothing();
    void datedKeepsTheNewestAndNothingElse_data();
    void datedKeepsTheNewestAndNothingElse();
    void datedFolderComesFromTheSettings();
    void datedRefuses_data();
    void datedRefuses();
};

void TestAdminBackup::copyWhileAnotherDeskIssues()
{
    constexpr int Issued = 5000;
    AdminFixture f;
    QProcess desk;
    desk.start(QStringLiteral(CTPRINT_TEST_ISSUER),
               {f.config.path, f.config.password, u"京B"_qs, QString::number(Issued)});
    QVERIFY(desk.waitForStarted());
    KeyedSqlite watcher(f.config.path, f.config.password);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.query(u"SELECT count(*) FROM xiaoshou"_qs).value(0).toInt() >= 20,
                             60000);
    const QString backup = f.dir.filePath(u"backups/tickets.db"_qs);
    QVERIFY(QDir(f.dir.path()).mkdir(u"backups"_qs));

    const AdminRun run = f.run({u"backup"_qs, backup});
    const bool deskStillIssuing = desk.state() == QProcess::Running;

    QVERIFY(desk.waitForFinished(120000));
    QCOMPARE(desk.exitCode(), 0);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(deskStillIssuing, "the backup should run while tickets are being issued");
    QCOMPARE(filesIn(f.dir.filePath(u"backups"_qs)), QStringList{u"tickets.db"_qs});
    COMPARE_PRIVATE_MODE(backup, OwnerReadWrite);

    // Keyed alike, sound, and the tickets issued up to one moment: a prefix, each row whole.
    KeyedSqlite copy(backup, f.config.password);
    QCOMPARE(copy.query(u"PRAGMA integrity_check"_qs), QStringList{u"ok"_qs});
    const QStringList rows =
        copy.query(u"SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou ORDER BY rowid"_qs);
    QVERIFY(rows.size() >= 20);
    QVERIFY(rows.size() < Issued);
    for (int i = 0; i < rows.size(); ++i) {
        const QString plate = u"京B"_qs + QString::number(i + 1).rightJustified(4, u'0');
        QCOMPARE(rows.at(i),
                 QStringList({QString::number(i + 1), plate, u"甲"_qs, u"2026-12-16"_qs, u"08:00:00"_qs})
                     .join(u'|'));
    }
    QVERIFY2(run.out.contains(QStringLiteral("Backed up %1 tickets").arg(rows.size()).toUtf8()),
             run.out.constData());
    QVERIFY(!run.out.contains(f.config.password.toUtf8()));
    // The original goes on as before.
    QCOMPARE(watcher.query(u"SELECT count(*) FROM xiaoshou"_qs).value(0).toInt(), Issued);
}

void TestAdminBackup::neverReplacesAFile_data()
{
    QTest::addColumn<bool>("symlink");
    QTest::newRow("a file") << false;
    QTest::newRow("a dangling symbolic link") << true;
}

void TestAdminBackup::neverReplacesAFile()
{
    QFETCH(bool, symlink);
    AdminFixture f;
    const QString target = f.dir.filePath(u"backup.db"_qs);
    if (symlink) {
        QVERIFY(QFile::link(f.dir.filePath(u"nowhere"_qs), target));
    } else {
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("an older backup");
    }
    const QStringList before = filesIn(f.dir.path());

    const AdminRun run = f.run({u"backup"_qs, target});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("already exists"), run.err.constData());
    QCOMPARE(filesIn(f.dir.path()), before);
    if (!symlink) {
        QCOMPARE(fileBytes(target), QByteArray("an older backup"));
    }
}

void TestAdminBackup::unwritableFolderLeavesNothing()
{
    AdminFixture f;
    const QString target = f.dir.filePath(u"no such folder/backup.db"_qs);
    const QStringList before = filesIn(f.dir.path());

    const AdminRun run = f.run({u"backup"_qs, target});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("ctprint-admin: Cannot create a file beside"), run.err.constData());
    QCOMPARE(filesIn(f.dir.path()), before);
}

void TestAdminBackup::fullDiskLeavesNothing()
{
    SmallFilesystem disk(256);
    if (!disk.problem().isEmpty()) {
        QSKIP(qPrintable(u"cannot mount a small filesystem: "_qs + disk.problem()));
    }
    AdminFixture f;
    f.fillBeyondSmallDisk();

    const AdminRun run = f.run({u"backup"_qs, disk.filePath(u"backup.db"_qs)});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("The backup failed"), run.err.constData());
    QCOMPARE(filesIn(disk.filePath(QString())), QStringList());
}

void TestAdminBackup::datedKeepsTheNewestAndNothingElse_data()
{
    QTest::addColumn<QString>("keep"); // --keep; empty: the settings' Backup/Keep
    QTest::addColumn<QString>("keepSetting");
    QTest::addColumn<int>("olderKept");
    QTest::newRow("keep 3") << u"3"_qs << QString() << 2;
    QTest::newRow("keep 1") << u"1"_qs << QString() << 0;
    QTest::newRow("keep more than there are") << u"50"_qs << QString() << 5;
    QTest::newRow("Backup/Keep=2") << QString() << u"2"_qs << 1;
    QTest::newRow("--keep wins over Backup/Keep") << u"4"_qs << u"2"_qs << 3;
    QTest::newRow("default keeps 14") << QString() << QString() << 5;
}

void TestAdminBackup::datedKeepsTheNewestAndNothingElse()
{
    QFETCH(QString, keep);
    QFETCH(QString, keepSetting);
    QFETCH(int, olderKept);
    AdminFixture f;
    appendTicket(*f.store(), {u"8201"_qs, u"京A1"_qs, u"张三"_qs, u"2026-12-01"_qs, u"12:00:00"_qs});
    if (!keepSetting.isEmpty()) {
        Settings(f.settingsPath).setValue(SettingsKey::BackupKeep, keepSetting);
    }
    const QString folder = f.dir.filePath(u"backups"_qs);
    QVERIFY(QDir().mkdir(folder));
    // Older copies, one of them dated ahead of the clock, out of order on the disk.
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList older = dated(
        {now.addDays(-30), now.addDays(-3), now.addDays(-2).addSecs(-1), now.addDays(-1), now.addDays(400)});
    for (const QString& name : QStringList{older.at(3), older.at(0), older.at(4), older.at(2), older.at(1)}) {
        writeFile(QDir(folder).filePath(name), "an older copy");
    }
    for (const QString& name : Foreign) {
        writeFile(QDir(folder).filePath(name), "not a copy of ours");
    }
    QVERIFY(QDir(folder).mkdir(ForeignFolder));
    writeFile(f.dir.filePath(u"elsewhere.db"_qs), "linked to");
    for (const QString& link : ForeignLinks) {
        QVERIFY(QFile::link(f.dir.filePath(u"elsewhere.db"_qs), QDir(folder).filePath(link)));
    }
    QStringList arguments{u"backup"_qs, u"--dated"_qs, u"--folder"_qs, folder};
    if (!keep.isEmpty()) {
        arguments << u"--keep"_qs << keep;
    }

    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const AdminRun run = f.run(arguments);
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QStringList left = filesIn(folder);
    for (const QString& name : Foreign + ForeignLinks) {
        QVERIFY2(left.removeOne(name), qPrintable(name));
    }
    QVERIFY(QFileInfo(QDir(folder).filePath(ForeignFolder)).isDir());
    QCOMPARE(fileBytes(f.dir.filePath(u"elsewhere.db"_qs)), QByteArray("linked to"));
    // The new copy, and the newest of the older ones by their names' dates: the one dated ahead
    // of the clock among them, yet never instead of the new copy.
    QStringList made;
    for (const QString& name : left) {
        if (!older.contains(name)) {
            made << name;
        }
    }
    QCOMPARE(made.size(), 1);
    left.removeOne(made.first());
    QCOMPARE(left, older.mid(older.size() - olderKept));
    const QDateTime taken = QDateTime::fromString(made.first(), u"'ctprint-'yyyy-MM-dd-HHmmss'.db'"_qs);
    QVERIFY2(taken >= before.addMSecs(-before.time().msec()) && taken <= after, qPrintable(made.first()));
    const QString copy = QDir(folder).filePath(made.first());
    QCOMPARE(KeyedSqlite(copy, f.config.password).query(u"SELECT 车牌号 FROM xiaoshou"_qs),
             QStringList{u"京A1"_qs});
    COMPARE_PRIVATE_MODE(copy, OwnerReadWrite);
    QVERIFY2(run.out.startsWith("Backed up 1 tickets to " + copy.toUtf8() + ";"), run.out.constData());
    const QStringList deleted = older.mid(0, older.size() - olderKept);
    for (const QString& name : deleted) {
        QVERIFY2(run.out.contains(name.toUtf8()), run.out.constData());
    }
    QCOMPARE(run.out.count('\n'), deleted.isEmpty() ? 1 : 2);
}

void TestAdminBackup::datedFolderComesFromTheSettings()
{
    AdminFixture f;
    Settings(f.settingsPath).setValue(SettingsKey::BackupFolder, u"saved"_qs);

    const AdminRun run = f.run({u"backup"_qs, u"--dated"_qs});

    QCOMPARE(run.exitCode, 0);
    const QString folder = f.dir.filePath(u"saved"_qs);
    // Made for the copies, which hold the whole record: its owner's alone.
    COMPARE_PRIVATE_MODE(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList made = filesIn(folder);
    QCOMPARE(made.size(), 1);
    QVERIFY2(run.out.contains(QDir(folder).filePath(made.first()).toUtf8()), run.out.constData());
}

void TestAdminBackup::datedRefuses_data()
{
    QTest::addColumn<QStringList>("settingsValues"); // key=value
    QTest::addColumn<QString>("expected");
    QTest::newRow("Backup/Keep not a number")
        << QStringList{u"Backup/Keep=all"_qs}
        << u"Backup/Keep in the settings file \"SETTINGS\" is not a number of backups to keep (1 or more): \"all\""_qs;
    QTest::newRow("Backup/Keep 0") << QStringList{u"Backup/Keep=0"_qs} << u"is not a number of backups"_qs;
    QTest::newRow("PostgreSQL") << QStringList{u"Database/Backend=postgresql"_qs} << u"pg_dump -Fc"_qs;
    QTest::newRow("folder cannot be made")
        << QStringList{u"Backup/Folder=missing/backups"_qs}
        << u"Cannot create the backup folder DIR/missing/backups: "_qs + missingFolderReason();
}

void TestAdminBackup::datedRefuses()
{
    QFETCH(QStringList, settingsValues);
    QFETCH(QString, expected);
    AdminFixture f;
    Settings settings(f.settingsPath);
    for (const QString& pair : settingsValues) {
        settings.setValue(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    }
    const QStringList before = filesIn(f.dir.path());

    const AdminRun run = f.run({u"backup"_qs, u"--dated"_qs});

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    expected.replace(u"SETTINGS"_qs, f.settingsPath).replace(u"DIR"_qs, f.dir.path());
    QVERIFY2(QString::fromUtf8(run.err).contains(expected), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

QTEST_GUILESS_MAIN(TestAdminBackup)
#include "tst_admin_backup.moc"
