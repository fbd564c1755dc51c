// `ctprint-admin check`, run as the real program on a healthy database and on damaged ones.

#include "AdminFixture.h"

#include "support/KeyedSqlite.h"

#include <QFile>
#include <QSettings>
#include <QTest>

namespace {
enum class Damage
{
    FlippedByte,
    MissingIndex,
    SettingsOthersCanRead,
    WrongKey,
    InterruptedPasswordChange,
};

// Flips one bit in the middle of the file, in a page of tickets.
void flipByte(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 offset = file.size() / 2 + 100;
    QVERIFY(file.seek(offset));
    const char original = file.read(1).at(0);
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(QByteArray(1, char(original ^ 0x10))), 1);
}
} // namespace

class TestAdminCheck : public QObject
{
    Q_OBJECT

private slots:
    void healthyDatabasePasses();
    void eachFaultFailsWithItsReason_data();
    void eachFaultFailsWithItsReason();
};

void TestAdminCheck::healthyDatabasePasses()
{
    AdminFixture f;
    const auto store = f.store();
    store->appendTicket({u"8201"_qs, u"京A1"_qs, u"张三"_qs, u"2026-11-30"_qs, u"23:00:00"_qs});
    store->appendTicket({u"8202"_qs, u"京A2"_qs, u"李四"_qs, u"2026-12-01"_qs, u"08:15:00"_qs});

    const AdminRun run = f.run({u"check"_qs});

    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(!out.contains(u"FAIL"_qs), run.out.constData());
    for (const QString& expected :
         {u"is private to its owner"_qs, u"opens with the password in the settings"_qs,
          u"PRAGMA integrity_check: ok"_qs, u"table xiaoshou is present"_qs,
          u"index xiaoshou_date is present"_qs, u"2 tickets, the last issued 2026-12-01 08:15:00"_qs}) {
        QVERIFY2(out.contains(expected), qPrintable(expected));
    }
    QVERIFY(!run.out.contains(f.config.password.toUtf8()));
}

void TestAdminCheck::eachFaultFailsWithItsReason_data()
{
    QTest::addColumn<Damage>("damage");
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
        const auto store = f.store();
        for (int i = 0; i < 300; ++i) {
            store->appendTicket({QString::number(i), u"京A"_qs + QString::number(i), u"张三"_qs,
                                 u"2026-12-01"_qs, u"12:00:00"_qs});
        }
    }
    switch (damage) {
    case Damage::FlippedByte:
        flipByte(f.config.path);
        break;
    case Damage::MissingIndex:
        KeyedSqlite(f.config.path, f.config.password).execute(u"DROP INDEX xiaoshou_date"_qs);
        break;
    case Damage::SettingsOthersCanRead:
        QVERIFY(QFile::setPermissions(f.settingsPath,
                                      QFile::permissions(f.settingsPath) | QFileDevice::ReadOther));
        break;
    case Damage::WrongKey:
        Settings(f.settingsPath).setValue(SettingsKey::DatabasePassword, u"not the key"_qs);
        break;
    case Damage::InterruptedPasswordChange:
        QSettings(f.settingsPath, QSettings::IniFormat)
            .setValue(u"Database/PendingPassword"_qs, u"next key"_qs);
        break;
    }

    const AdminRun run = f.run({u"check"_qs});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.out).contains(reason), run.out.constData());
    QVERIFY(run.out.endsWith("The check found problems.\n"));
}

QTEST_GUILESS_MAIN(TestAdminCheck)
#include "tst_admin_check.moc"
