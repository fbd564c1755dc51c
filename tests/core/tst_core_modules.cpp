#include "core/Error.h"
#include "core/ModuleLibrary.h"
#include "print/SystemPrinterModule.h"
#include "store/PostgresModule.h"
#include "store/SqlCipherModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

// The modules are found beside the running executable, and a module that cannot be used is an
// Error naming it and the loader's reason.
class TestCoreModules : public QObject
{
    Q_OBJECT

private slots:
    void unusableModule_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not installed")
            << QByteArray("nothing") << moduleFileName("nothing") + u" is not installed"_qs;
        QTest::newRow("no such entry")
            << QByteArray("noentry")
            << moduleFileName("noentry") + u" has no entry point ctprint_noentry_module"_qs;
#ifndef Q_OS_WIN
        // Windows maps a program as a library: what it lacks there is the entry point, as above.
        QTest::newRow("not a library")
            << QByteArray("notalibrary") << u"cannot dynamically load position-independent executable"_qs;
#endif
    }
    void unusableModule()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, reason);
        // Beside the executable, where modules are looked for: a real library without the entry
        // and a program that is no library at all.
        const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        const QString planted = folder + moduleFileName(name.constData());
        if (name == "noentry") {
            QVERIFY(QFile::copy(folder + moduleFileName("sqlcipher"), planted));
        } else if (name == "notalibrary") {
            QVERIFY(QFile::copy(folder + u"ctprint"_qs, planted));
        }
        const auto removePlanted = qScopeGuard([&] { QFile::remove(planted); });
        try {
            loadModuleEntry(u"The module"_qs, name.constData());
            QFAIL("an unusable module was loaded");
        } catch (const Error& error) {
            QVERIFY2(error.message().startsWith(u"The module cannot be loaded: "_qs),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    void modulesBesideTheExecutable()
    {
#ifdef Q_OS_WIN
        // The Windows build has no libpqxx; it prints on the system's printer through the spooler.
        QVERIFY(sqlCipherModule().createStore(DatabaseConfig()) != nullptr);
        QCOMPARE(moduleFileName(systemPrinterModuleName()), u"libctprint-spooler.dll"_qs);
        QCOMPARE(systemPrinterModule().createTarget()->describe(), u"the Windows default printer"_qs);
#else
        DatabaseConfig config;
        config.backend = u"postgresql"_qs;
        QVERIFY(postgresModule().createStore(config) != nullptr);
        // Linux prints on the system's printer through CUPS.
        QCOMPARE(moduleFileName(systemPrinterModuleName()), u"libctprint-cups.so"_qs);
        QCOMPARE(systemPrinterModule().createTarget()->describe(), u"the CUPS default printer"_qs);
#endif
    }
};

QTEST_GUILESS_MAIN(TestCoreModules)
#include "tst_core_modules.moc"
