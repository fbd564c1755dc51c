#include "app/Settings.h"
#include "gui/ErrorBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void newFileIsPrivate()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        QVERIFY(!settings.exists());
        settings.setValue(u"Database/Password"_qs, u"s3cret 'x'"_qs);
        settings.setValue(u"Vendor/CaptionContact"_qs, u"电话 123"_qs);
        QCOMPARE(QFile::permissions(settings.filePath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(settings.databaseConfig().password, u"s3cret 'x'"_qs);
        QCOMPARE(settings.captionContact(), u"电话 123"_qs);
        QVERIFY(settings.databaseConfig().settingsProblem.isEmpty());
    }

    void passwordReadableByOthersIsNotUsed_data()
    {
        QTest::addColumn<int>("extra");
        QTest::newRow("group") << int(QFileDevice::ReadGroup);
        QTest::newRow("others") << int(QFileDevice::ReadOther);
        QTest::newRow("group may only execute (0610)") << int(QFileDevice::ExeGroup);
    }
    void passwordReadableByOthersIsNotUsed()
    {
        QFETCH(int, extra);
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        settings.setValue(u"Database/Password"_qs, u"123456"_qs);
        QFile::setPermissions(settings.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::Permissions(extra));
        const DatabaseConfig config = settings.databaseConfig();
        QVERIFY(config.password.isEmpty());
        QVERIFY(!config.settingsProblem.contains(u"123456"_qs));
        // The error box adds nothing to the command, so that it can be pasted as shown.
        QVERIFY(standardErrorText(config.settingsProblem)
                    .endsWith(u"(chmod 600 "_qs + settings.filePath() + u')'));
    }

    void defaultsAndRelativePaths()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"ctprint.ini"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Database]\nPath=db/tickets.db\n[Printer]\nPdfDirectory=receipts\n");
        file.close();
        const Settings settings(file.fileName());
        const DatabaseConfig config = settings.databaseConfig();
        QCOMPARE(config.backend, u"sqlcipher"_qs);
        QCOMPARE(config.path, dir.filePath(u"db/tickets.db"_qs));
        QCOMPARE(config.pgHost, u"127.0.0.1"_qs);
        QCOMPARE(config.pgPort, 5432);
        QCOMPARE(settings.pdfDirectory(), dir.filePath(u"receipts"_qs));
        QVERIFY(settings.creditLink().isEmpty());
    }

    void missingFileGivesDefaults()
    {
        QTemporaryDir dir;
        const Settings settings(dir.filePath(u"none.ini"_qs));
        QCOMPARE(settings.databaseConfig().path, dir.filePath(u"data.db"_qs));
        QVERIFY(settings.pdfDirectory().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
