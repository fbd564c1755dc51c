#include "app/Error.h"
#include "app/ModuleLibrary.h"
#include "print/CupsModule.h"
#include "store/PostgresModule.h"

#include <QTest>

// The modules are found beside the running executable, and a module that cannot be used is an
// Error naming it and the loader's reason.
class TestAppModules : public QObject
{
    Q_OBJECT

private slots:
    void unusableModule_data()
    {
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<QByteArray>("entryName");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not installed")
            << QByteArray("libctprint-nothing.so") << QByteArray("ctprint_nothing_module")
            << u"libctprint-nothing.so is not installed"_qs;
        QTest::newRow("no such entry")
            << QByteArray("libctprint-postgres.so") << QByteArray("ctprint_nothing_module")
            << u"undefined symbol: ctprint_nothing_module"_qs;
        QTest::newRow("not a library") << QByteArray("ctprint") << QByteArray("ctprint_postgres_module")
                                       << u"cannot dynamically load position-independent executable"_qs;
    }
    void unusableModule()
    {
        QFETCH(QByteArray, fileName);
        QFETCH(QByteArray, entryName);
        QFETCH(QString, reason);
        try {
            loadModuleEntry(u"The module"_qs, fileName.constData(), entryName.constData());
            QFAIL("an unusable module was loaded");
        } catch (const Error& error) {
            QVERIFY2(error.message().startsWith(u"The module cannot be loaded: "_qs),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    void modulesBesideTheExecutable()
    {
        DatabaseConfig config;
        config.backend = u"postgresql"_qs;
        QVERIFY(postgresModule().createStore(config) != nullptr);
        QVERIFY(cupsModule().createTarget() != nullptr);
    }
};

QTEST_GUILESS_MAIN(TestAppModules)
#include "tst_app_modules.moc"
