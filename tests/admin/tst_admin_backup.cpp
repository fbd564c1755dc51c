// `ctprint-admin backup`, run as the real program while another desk process issues tickets.

#include "AdminFixture.h"

#include "support/FileBytes.h"
#include "support/KeyedSqlite.h"
#include "support/SmallFilesystem.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

class TestAdminBackup : public QObject
{
    Q_OBJECT

private slots:
    void copyWhileAnotherDeskIssues();
    void neverReplacesAFile_data();
    void neverReplacesAFile();
    void unwritableFolderLeavesNothing();
    void fullDiskLeavesNothing();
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
    QCOMPARE(QFile::permissions(backup) & ~QFileDevice::Permissions(0x0700), OwnerReadWrite);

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

QTEST_GUILESS_MAIN(TestAdminBackup)
#include "tst_admin_backup.moc"
