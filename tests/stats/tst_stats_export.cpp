// The statistics window's CSV export on a disk that fails it for real.

#include "core/Error.h"
#include "stats/TicketExport.h"
#include "stats/TicketRows.h"
#include "store/TicketStoreFactory.h"
#include "support/FileBytes.h"
#include "support/SmallFilesystem.h"
#include "support/StoreShortcuts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestStatsExport : public QObject
{
    Q_OBJECT

private slots:
    // An export that cannot be written whole leaves the older export it was to replace as it was,
    // and nothing beside it, and says why.
    void failedExportKeepsTheOlderOne_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << false << u"No space left on device"_qs;
        QTest::newRow("read-only disk") << true << u"Read-only file system"_qs;
    }
    void failedExportKeepsTheOlderOne()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        SmallFilesystem disk(256);
        if (!disk.problem().isEmpty()) {
            QSKIP(qPrintable(u"cannot mount a small filesystem: "_qs + disk.problem()));
        }
        // A folder of its own: filling the disk puts a file beside it.
        const QString folder = disk.filePath(u"out"_qs);
        QVERIFY(QDir().mkdir(folder));
        const QString csv = folder + u"/xiaoshou.csv"_qs;
        const QByteArray older = "an older export\r\n";
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
        file.close();

        QTemporaryDir dir;
        DatabaseConfig config;
        config.path = dir.filePath(u"data.db"_qs);
        config.password = u"export key"_qs;
        createTicketDatabase(config);
        const std::unique_ptr<TicketStore> store = createTicketStore(config);
        for (int i = 0; i < 50; ++i) {
            appendTicket(*store, {QString::number(800 + i), u"京A%1"_qs.arg(10000 + i), u"张三"_qs,
                                  u"2024-03-05"_qs, u"09:00:01"_qs});
        }
        const TicketRows rows(u"ADOQuery1"_qs, store->dayRows(u"%"_qs, u"%"_qs));
        if (readOnly) {
            QVERIFY(disk.remount(true));
        } else {
            disk.fill();
        }

        TicketExport exporter(*store);
        try {
            exporter.write(rows, csv);
            QFAIL("the export should have failed");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QCOMPARE(fileBytes(csv), older);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{u"xiaoshou.csv"_qs});
    }
};

QTEST_GUILESS_MAIN(TestStatsExport)
#include "tst_stats_export.moc"
