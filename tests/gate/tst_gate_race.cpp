// Two gates, two processes, one ticket scanned at both at the same moment: one lets the car out,
// the other says it is out already, on either store.

#include "core/Settings.h"
#include "store/TicketStoreFactory.h"
#include "support/PgTestDatabase.h"
#include "support/SignedTickets.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Each round starts two new processes, so there are fewer rounds than a test with threads could
// afford.
constexpr int Rounds = 25;
} // namespace

class TestGateRace : public QObject
{
    Q_OBJECT

private slots:
    void oneGateLetsTheCarOut_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlcipher") << u"sqlcipher"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }

    void oneGateLetsTheCarOut()
    {
        QFETCH(QString, backend);
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"ctprint.ini"_qs));
        // Declared before the desk's store, so that the store is destroyed first and the test
        // database after it.
        std::unique_ptr<PgTestDatabase> pg;
        if (backend == u"postgresql") {
            if (const QString missing = PgTestDatabase::missingServer(); !missing.isEmpty()) {
                // Without a server this row is skipped, not failed; the SQLCipher row still runs.
                QSKIP(qPrintable(missing));
            }
            pg = std::make_unique<PgTestDatabase>();
            const DatabaseConfig& config = pg->config();
            settings.setValue(SettingsKey::DatabaseBackend, backend);
            settings.setValue(SettingsKey::PostgresHost, config.pgHost);
            settings.setValue(SettingsKey::PostgresPort, QString::number(config.pgPort));
            settings.setValue(SettingsKey::PostgresName, config.pgName);
            settings.setValue(SettingsKey::PostgresUser, config.pgUser);
            settings.setValue(SettingsKey::DatabasePassword, config.password);
        } else {
            // The backend is not set here, so this row runs on the one the settings use by
            // default.
            settings.setValue(SettingsKey::DatabasePassword, u"two gates"_qs);
        }
        // The key goes into the settings file that both gate processes are given, so they can
        // check what the desk signs.
        addExitKey(settings, u"K1"_qs);
        createTicketDatabase(settings.databaseConfig());
        const std::unique_ptr<TicketStore> desk = createTicketStore(settings.databaseConfig());

        for (int round = 1; round <= Rounds; ++round) {
            const QString code = storeSignedTicket(
                *desk, settings,
                ticketIssuedAt(QString::number(round), u"京A%1"_qs.arg(round), QDateTime::currentDateTime()));
            // A QProcess can be neither copied nor moved, so the vector holds pointers.
            std::vector<std::unique_ptr<QProcess>> gates;
            for (int gate = 0; gate < 2; ++gate) {
                auto process = std::make_unique<QProcess>();
                process->start(QStringLiteral(CTPRINT_TEST_EXIT), {u"check"_qs, settings.filePath(), code});
                gates.push_back(std::move(process));
            }
            // Both connected before either checks.
            for (const auto& gate : gates) {
                // Data may arrive in pieces, so it waits for a whole line. If the process ends
                // early or says nothing for a minute, its error output becomes the failure
                // message.
                while (!gate->canReadLine()) {
                    QVERIFY2(gate->waitForReadyRead(60000), gate->readAllStandardError().constData());
                }
                // Reading this line also takes it out of the output, so that what is left at the
                // end is the headline alone.
                QCOMPARE(gate->readLine(), QByteArray("ready\n"));
            }
            // Written out to both before either is waited for: QProcess writes from its event loop.
            for (const auto& gate : gates) {
                gate->write("go\n");
            }
            for (const auto& gate : gates) {
                QVERIFY(gate->waitForBytesWritten(10000));
            }
            QStringList headlines;
            for (const auto& gate : gates) {
                QVERIFY(gate->waitForFinished(60000));
                QVERIFY2(gate->exitCode() == 0, gate->readAllStandardError().constData());
                headlines << QString::fromUtf8(gate->readAllStandardOutput()).trimmed();
            }
            // Either gate may win. Sorting puts the refusal first, as 已 comes before 有 in Unicode,
            // so one expected list fits both results.
            headlines.sort();
            const ExitCodeFields fields = *ExitCode::parse(code);
            // Passing no exit looks the ticket up without recording one. The refused gate must
            // have shown this stored time, cut to hours and minutes: 10:00:07 reads 10:00.
            const ExitLookup stored = desk->recordExit(fields.serial, fields.date, fields.time, std::nullopt);
            QCOMPARE(stored.outcome, ExitLookup::Outcome::AlreadyOut);
            QCOMPARE(headlines, (QStringList{u"已出场 "_qs + stored.exit.time.left(5), u"有效"_qs}));
        }
    }
};

QTEST_GUILESS_MAIN(TestGateRace)
#include "tst_gate_race.moc"
