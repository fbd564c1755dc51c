// Two desks, two processes, one SQLCipher file, issuing at the same time.

#include "store/TicketStoreFactory.h"
#include "support/StoreShortcuts.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Starts one issuer program per prefix and then counts plates in the shared file, so both a row
// lost to locking and a row written twice would show.
class TestDeskTwodesks : public QObject
{
    Q_OBJECT

private slots:
    void everyTicketIsStoredOnce()
    {
        QTemporaryDir dir;
        DatabaseConfig config;
        config.path = dir.filePath(u"data.db"_qs);
        config.password = u"two desks"_qs;
        // Created before either process starts, so the two only compete over issuing and not over
        // setting up the file.
        createTicketDatabase(config);
        constexpr int Tickets = 500;

        std::vector<std::unique_ptr<QProcess>> desks;
        for (const QString& prefix : {u"A"_qs, u"B"_qs}) {
            auto desk = std::make_unique<QProcess>();
            desk->setProcessChannelMode(QProcess::MergedChannels);
            // start() returns at once and the waiting begins in the next loop, so both issuers run
            // together.
            desk->start(QStringLiteral(CTPRINT_TEST_ISSUER),
                        {config.path, config.password, prefix, QString::number(Tickets)});
            desks.push_back(std::move(desk));
        }
        for (const auto& desk : desks) {
            QVERIFY(desk->waitForFinished(120000));
            QVERIFY2(desk->exitCode() == 0, desk->readAll().constData());
        }

        QStringList plates;
        for (const TicketRecord& ticket : dayQuery(*createTicketStore(config), u"%"_qs, u"%"_qs)) {
            plates << ticket.plate;
        }
        QCOMPARE(plates.size(), 2 * Tickets);
        plates.removeDuplicates();
        // The same total before and after dropping duplicates, 1000 here, means no plate was
        // stored twice.
        QCOMPARE(plates.size(), 2 * Tickets);
        for (int i = 1; i <= Tickets; ++i) {
            for (const QString& prefix : {u"A"_qs, u"B"_qs}) {
                // Padded to four digits: 7 gives A0007 and B0007, 500 gives A0500 and B0500.
                QVERIFY(plates.contains(prefix + QString::number(i).rightJustified(4, u'0')));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDeskTwodesks)
#include "tst_desk_twodesks.moc"
