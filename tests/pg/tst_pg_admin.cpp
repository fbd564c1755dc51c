// `ctprint-admin init` for the postgresql backend, run as the real program against the test server.

#include "support/PgTestDatabase.h"

#include "app/Settings.h"
#include "store/TicketStoreFactory.h"
#include "support/AdminRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
AdminRun runInit(const QString& settingsPath)
{
    return runAdmin({QStringLiteral("init"), QStringLiteral("--settings"), settingsPath},
                    QStringLiteral(CTPRINT_ADMIN_PATH));
}
} // namespace

class TestPgAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void createsTableThenKeepsIt();
    void needsPasswordInSettings();
    void wrongPasswordCreatesNothing();

private:
    // A settings file for the test database; the password is left out when empty.
    QString writeSettings(const QString& password);
    bool tableExists();

    std::unique_ptr<PgTestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPgAdmin::initTestCase()
{
    const QString missing = PgTestDatabase::missingServer();
    if (!missing.isEmpty()) {
        QSKIP(qPrintable(missing));
    }
    m_db = std::make_unique<PgTestDatabase>();
}

void TestPgAdmin::init()
{
    m_db->dropTicketTable();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestPgAdmin::cleanupTestCase()
{
    m_db.reset();
}

QString TestPgAdmin::writeSettings(const QString& password)
{
    const QString path = m_dir->filePath(QStringLiteral("ctprint.ini"));
    Settings settings(path);
    const DatabaseConfig& config = m_db->config();
    settings.setValue(QStringLiteral("Database/Backend"), QStringLiteral("postgresql"));
    settings.setValue(QStringLiteral("PostgreSQL/Host"), config.pgHost);
    settings.setValue(QStringLiteral("PostgreSQL/Port"), QString::number(config.pgPort));
    settings.setValue(QStringLiteral("PostgreSQL/Name"), config.pgName);
    settings.setValue(QStringLiteral("PostgreSQL/User"), config.pgUser);
    if (!password.isEmpty()) {
        settings.setValue(QStringLiteral("Database/Password"), password);
    }
    return path;
}

bool TestPgAdmin::tableExists()
{
    return !m_db->exec("SELECT to_regclass('xiaoshou')")[0][0].is_null();
}

void TestPgAdmin::createsTableThenKeepsIt()
{
    const QString settingsPath = writeSettings(m_db->config().password);
    const QByteArray settingsBefore = fileBytes(settingsPath);

    const AdminRun first = runInit(settingsPath);
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.contains("created table xiaoshou") &&
                 first.out.contains("created index xiaoshou_date"),
             first.out.constData());
    QCOMPARE(first.err, QByteArray());
    QVERIFY(!first.out.contains(m_db->config().password.toUtf8()));
    QCOMPARE(fileBytes(settingsPath), settingsBefore);

    // The desks' store works on what init made, through the settings as a desk reads them.
    const auto store = createTicketStore(Settings(settingsPath).databaseConfig());
    const TicketRecord issued{u"8201"_qs, u"京A12345"_qs, u"张三"_qs, u"2026-12-01"_qs, u"12:00:00"_qs};
    store->appendTicket(issued);

    const AdminRun second = runInit(settingsPath);
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains("table xiaoshou already exists and was left unchanged"),
             second.out.constData());
    QCOMPARE(m_db->storedTickets(), QList<TicketRecord>{issued});
}

void TestPgAdmin::needsPasswordInSettings()
{
    const QString settingsPath = writeSettings(QString());
    const QByteArray settingsBefore = fileBytes(settingsPath);

    const AdminRun run = runInit(settingsPath);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains("The database password is empty"), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    // No password is made up for a server role.
    QCOMPARE(fileBytes(settingsPath), settingsBefore);
    QVERIFY(!tableExists());
}

void TestPgAdmin::wrongPasswordCreatesNothing()
{
    const QString wrong = QStringLiteral("not' the = password;");
    const AdminRun run = runInit(writeSettings(wrong));
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains("password authentication failed"), run.err.constData());
    QVERIFY(!run.err.contains(wrong.toUtf8()));
    QVERIFY(!tableExists());
}

QTEST_GUILESS_MAIN(TestPgAdmin)
#include "tst_pg_admin.moc"
