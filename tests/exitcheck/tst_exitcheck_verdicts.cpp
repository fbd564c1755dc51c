/*
 * Runs scans through ExitCheck against real stores and checks the verdict, its headline and what
 * is recorded. A Gate stores a ticket, scanOf turns its serial and issue time into the text a
 * scanner would send, and check judges that text at a fixed time. Most tests then scan again,
 * because the second verdict shows whether the first one left an exit behind. The rows are
 * repeated for the store backends through addCase, which needs "backend" as the first column. One
 * test lets two threads with stores of their own compete for the same ticket.
 */
#include "exitcheck/ExitCheck.h"
#include "exitcheck/TicketSigner.h"
#include "store/TicketStore.h"
#include "support/BackendFixture.h"

#include <QTest>

#include <thread>

namespace {
// Passed to check as the current time, so ages and headlines come out the same whenever the tests
// run.
const QDateTime Now(QDate(2026, 12, 18), QTime(10, 0, 0));
const QByteArray CurrentKey = QByteArray(32, 'c');
const QByteArray OldKey = QByteArray(32, 'o');

ExitCodeConfig gateConfig()
{
    ExitCodeConfig config;
    config.enabled = true;
    config.gateName = u"北门"_qs;
    config.currentKeyId = u"K2"_qs;
    // Both keys are accepted when a code is checked, while new codes are signed with K2. A key id
    // that is not listed here, such as K0, has no key to check against.
    config.keys = {{u"K1"_qs, OldKey}, {u"K2"_qs, CurrentKey}};
    return config;
}

// How the scanned text is made from the ticket's own code.
enum class Scan
{
    AsPrinted,
    LowerCase,
    CapsLock,
    TabSuffix,
    CrSuffix,
    OneCharacterChanged,
    TimeMoved,
    SerialChanged,
    OtherInstallation,
    RetiredKey,
    OldKeyStillValid,
    NoSuchSerial,
    Garbage,
    Empty,
};

// Puts a new value in one part and leaves the MAC as it was, so the result has a proper form and a
// wrong signature. Parts count from 0 at the tag: 3 is the serial, 4 the time. The code must have
// that part, as the index is not checked here.
QString replacedField(const QString& code, int field, const QString& value)
{
    QStringList fields = code.split(u':');
    fields[field] = value;
    return fields.join(u':');
}

// Signs a correct code for the ticket first and then spoils it in the way the case asks for. The
// date and time must be those of the stored ticket, because the gate compares them with the row it
// finds under the serial.
QString scanOf(Scan scan, qint64 serial, const TicketRecord& ticket)
{
    const ExitCodeFields fields{
        .keyId = u"K2"_qs, .deskId = u"1"_qs, .serial = serial, .date = ticket.date, .time = ticket.time};
    const QString code = ExitCode::sign(fields, CurrentKey);
    switch (scan) {
    case Scan::AsPrinted:
        return code;
    case Scan::LowerCase:
        return code.toLower();
    case Scan::CapsLock: {
        QString inverted = code;
        for (QChar& c : inverted) {
            c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        return inverted;
    }
    case Scan::TabSuffix:
        return code + u'\t';
    case Scan::CrSuffix:
        return code + u'\r';
    case Scan::OneCharacterChanged: {
        QString changed = code;
        // The third character from the end lies in the MAC. An A becomes B and anything else
        // becomes A, so the text is sure to differ and still looks like a MAC.
        changed[changed.size() - 3] = changed[changed.size() - 3] == u'A' ? u'B' : u'A';
        return changed;
    }
    case Scan::TimeMoved:
        // Ten minutes later, as a hand-altered time would say.
        return replacedField(code, 4,
                             QDateTime::fromString(ticket.date + ticket.time, u"yyyy-MM-ddHH:mm:ss")
                                 .addSecs(600)
                                 .toString(u"yyyyMMddHHmmss"));
    case Scan::SerialChanged:
        return replacedField(code, 3, QString::number(serial + 1));
    case Scan::OtherInstallation:
        // The key id still says K2, so the gate finds its own K2 key and the MAC made with the
        // other one does not match.
        return ExitCode::sign(fields, QByteArray(32, 'x'));
    case Scan::RetiredKey: {
        ExitCodeFields retired = fields;
        // The MAC is right for its own key, but the gate's configuration has no K0, and the
        // expected verdict is the same as for a forgery.
        retired.keyId = u"K0"_qs;
        return ExitCode::sign(retired, QByteArray(32, 'r'));
    }
    case Scan::OldKeyStillValid: {
        ExitCodeFields old = fields;
        old.keyId = u"K1"_qs;
        return ExitCode::sign(old, OldKey);
    }
    case Scan::NoSuchSerial:
        // Signed correctly, so the MAC holds and the lookup has to refuse it. A Gate stores two
        // tickets, which leaves nothing at a serial 1000 higher.
        return ExitCode::sign({fields.keyId, fields.deskId, serial + 1000, fields.date, fields.time},
                              CurrentKey);
    case Scan::Garbage:
        return u"HTTP://EXAMPLE.COM/"_qs;
    case Scan::Empty:
        // Leaves the switch for the empty result below. As there is no default label, compilers
        // that warn about unhandled enumerators will point here when a new Scan is added.
        break;
    }
    return {};
}

// A case of its own that runs once on each backend.
void onEachBackend(const QString& name)
{
    QTest::addColumn<QString>("backend");
    addCase(name);
}

// One stored ticket and the gate that checks it.
struct Gate
{
    // Must stay above check: members are built in the order they are declared, and check is given
    // this fixture's store. They are destroyed in reverse, so the check goes before the store.
    StoreFixture fixture;
    ExitCheck check;
    qint64 serial = 0;
    TicketRecord ticket;

    Gate(const QString& backend, const QDateTime& issuedAt)
        : fixture(backend)
        , check(gateConfig(), fixture.store())
    {
        // Another ticket goes in first, so the one under test is not the only row and a lookup
        // that ignores the serial could not pass by luck. The leading :: reaches the helper
        // function, which the member of the same name hides here.
        fixture.store().stageTicket(::ticket(u"浙B00001"_qs, u"2026-12-17"_qs))->commit();
        ticket = {u"1808"_qs, u"浙A12345"_qs, u"王芳"_qs, issuedAt.date().toString(u"yyyy-MM-dd"),
                  issuedAt.time().toString(u"HH:mm:ss")};
        auto staged = fixture.store().stageTicket(ticket);
        // The row id becomes the serial in the code. It is known while the ticket is still staged,
        // so the serial is read before the commit.
        serial = staged->rowId();
        staged->commit();
    }
};
} // namespace

// Lets the test data tables hold these enums. The macro has to stand outside any namespace, hence
// its place after the anonymous one.
Q_DECLARE_METATYPE(Scan)
Q_DECLARE_METATYPE(ExitVerdict::Kind)

class TestExitVerdicts : public QObject
{
    Q_OBJECT

private slots:
    // Each scan once, on a ticket with no exit yet: the verdict, and whether an exit is recorded.
    void firstScan_data()
    {
        // The values in an addCase call follow the order of these columns, after the backend,
        // which addCase fills in itself.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<Scan>("scan");
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<ExitVerdict::Kind>("kind");
        QTest::addColumn<QString>("headline");
        using K = ExitVerdict::Kind;
        addCase(u"valid"_qs, Scan::AsPrinted, 1740, K::Valid, u"有效"_qs);
        // An age of exactly 3600 seconds is still valid; the late rows begin at 3630.
        addCase(u"valid at the last second"_qs, Scan::AsPrinted, 3600, K::Valid, u"有效"_qs);
        addCase(u"lower case"_qs, Scan::LowerCase, 1740, K::Valid, u"有效"_qs);
        addCase(u"caps lock inverted"_qs, Scan::CapsLock, 1740, K::Valid, u"有效"_qs);
        addCase(u"tab suffix"_qs, Scan::TabSuffix, 1740, K::Valid, u"有效"_qs);
        addCase(u"cr suffix"_qs, Scan::CrSuffix, 1740, K::Valid, u"有效"_qs);
        addCase(u"signed with the previous key"_qs, Scan::OldKeyStillValid, 1740, K::Valid, u"有效"_qs);
        addCase(u"one character changed"_qs, Scan::OneCharacterChanged, 1740, K::Forged,
                u"无效票：伪造或被改动"_qs);
        addCase(u"time moved"_qs, Scan::TimeMoved, 1740, K::Forged, u"无效票：伪造或被改动"_qs);
        addCase(u"serial changed"_qs, Scan::SerialChanged, 1740, K::Forged, u"无效票：伪造或被改动"_qs);
        addCase(u"another installation's key"_qs, Scan::OtherInstallation, 1740, K::Forged,
                u"无效票：伪造或被改动"_qs);
        addCase(u"retired key"_qs, Scan::RetiredKey, 1740, K::Forged, u"无效票：伪造或被改动"_qs);
        // Lateness is counted in whole minutes past the hour but shown as at least one. 3630
        // seconds is 30 over and reads 1 minute, 3719 is 119 over and still reads 1, and 10800 is
        // 7200 over and reads 120.
        addCase(u"half a minute late"_qs, Scan::AsPrinted, 3630, K::Late, u"已超时 1 分钟"_qs);
        addCase(u"issued 61 minutes ago"_qs, Scan::AsPrinted, 3660, K::Late, u"已超时 1 分钟"_qs);
        addCase(u"a second short of two minutes late"_qs, Scan::AsPrinted, 3719, K::Late,
                u"已超时 1 分钟"_qs);
        addCase(u"issued 3 hours ago"_qs, Scan::AsPrinted, 10800, K::Late, u"已超时 120 分钟"_qs);
        addCase(u"genuine but not stored"_qs, Scan::NoSuchSerial, 1740, K::NotInStore, u"本库无此票"_qs);
        addCase(u"garbage"_qs, Scan::Garbage, 1740, K::NotACode, u"无法识别：不是停车票的码"_qs);
        addCase(u"empty"_qs, Scan::Empty, 1740, K::NotACode, u"无法识别：不是停车票的码"_qs);
    }
    void firstScan()
    {
        QFETCH(QString, backend);
        QFETCH(Scan, scan);
        QFETCH(int, secondsAgo);
        QFETCH(ExitVerdict::Kind, kind);
        QFETCH(QString, headline);
        Gate gate(backend, Now.addSecs(-secondsAgo));
        const ExitVerdict verdict = gate.check.check(scanOf(scan, gate.serial, gate.ticket), Now);
        // The text is compared before the kind, so a failed row reports the verdict in words.
        QCOMPARE(VerdictText::headline(verdict), headline);
        QCOMPARE(verdict.kind, kind);
        if (kind == ExitVerdict::Kind::Valid) {
            // A valid verdict carries the ticket as stored as well as the fields read from the
            // code.
            QCOMPARE(verdict.ticket, gate.ticket);
            QCOMPARE(verdict.code.serial, gate.serial);
        }
        // Only a valid scan leaves an exit behind: the same ticket scanned properly afterwards.
        const ExitVerdict after = gate.check.check(scanOf(Scan::AsPrinted, gate.serial, gate.ticket), Now);
        // The first scan decides what a proper one finds afterwards. A valid scan used the ticket
        // up; after a refused one the ticket is judged by its age alone, so a forged scan at 1740
        // seconds is followed by Valid and one at 3630 seconds by Late.
        const ExitVerdict::Kind expectedAfter = kind == ExitVerdict::Kind::Valid
                                                    ? ExitVerdict::Kind::AlreadyOut
                                                : secondsAgo > 3600 ? ExitVerdict::Kind::Late
                                                                    : ExitVerdict::Kind::Valid;
        QCOMPARE(after.kind, expectedAfter);
    }

    // A ticket that went out is refused ever after: a second scan, a reprint's copy, a late scan.
    void secondScanSaysWhenItLeft_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("reprinted");
        QTest::addColumn<int>("minutesLater");
        addCase(u"scanned again"_qs, false, 1);
        addCase(u"a reprint's copy"_qs, true, 5);
        // By then the ticket is 130 minutes old and would be late as well; having left already
        // takes precedence.
        addCase(u"again after its validity"_qs, false, 120);
    }
    void secondScanSaysWhenItLeft()
    {
        QFETCH(QString, backend);
        QFETCH(bool, reprinted);
        QFETCH(int, minutesLater);
        Gate gate(backend, Now.addSecs(-60 * 10));
        const QString code = scanOf(Scan::AsPrinted, gate.serial, gate.ticket);
        // Records the exit at 10:00:00 under the gate's name, which the later verdict must give
        // back.
        QCOMPARE(gate.check.check(code, Now).kind, ExitVerdict::Kind::Valid);
        QString scanned = code;
        if (reprinted) {
            StagedReprint reprint =
                gate.fixture.store().stageReprint(gate.serial, u"2026-12-18"_qs, u"10:03:00"_qs);
            reprint.record->commit();
            TicketSigner signer(gateConfig());
            // The signer uses K2 just as scanOf does, so the codes can be equal only if the
            // reprinted ticket keeps the date and time of its first issue and not the reprint's
            // 10:03.
            scanned = signer.codeFor(gate.serial, reprint.ticket);
            QCOMPARE(scanned, code);
        }
        const ExitVerdict verdict = gate.check.check(scanned, Now.addSecs(60 * minutesLater));
        QCOMPARE(verdict.kind, ExitVerdict::Kind::AlreadyOut);
        QCOMPARE(VerdictText::headline(verdict), u"已出场 10:00"_qs);
        // The time is that of the first scan, not of this one. The extra parentheses keep the
        // macro from splitting the braces at their commas.
        QCOMPARE(verdict.exit, (TicketExit{u"2026-12-18"_qs, u"10:00:00"_qs, u"北门"_qs}));
    }

    // Looking without recording leaves the ticket valid for the real exit.
    void lookingRecordsNothing_data() { onEachBackend(u"looked at twice"_qs); }
    void lookingRecordsNothing()
    {
        QFETCH(QString, backend);
        Gate gate(backend, Now.addSecs(-60));
        const QString code = scanOf(Scan::AsPrinted, gate.serial, gate.ticket);
        // The third argument false asks for the verdict without recording an exit. The second look
        // below shows that the first one left no trace.
        QCOMPARE(gate.check.check(code, Now, false).kind, ExitVerdict::Kind::Valid);
        QCOMPARE(gate.check.check(code, Now, false).kind, ExitVerdict::Kind::Valid);
        QCOMPARE(gate.check.check(code, Now).kind, ExitVerdict::Kind::Valid);
        // Looking does see an exit that a real scan has recorded.
        QCOMPARE(gate.check.check(code, Now, false).kind, ExitVerdict::Kind::AlreadyOut);
    }

    // A ticket whose row was replaced (a database restored or made anew reuses the serial) is not
    // this ticket.
    void sameSerialOtherTicketIsNotStored_data() { onEachBackend(u"serial reused"_qs); }
    void sameSerialOtherTicketIsNotStored()
    {
        QFETCH(QString, backend);
        Gate gate(backend, Now.addSecs(-60));
        TicketRecord other = gate.ticket;
        // The stored ticket was issued at 09:59:00, one second later. The code is signed correctly
        // for this other time and its serial exists, so comparing the issue time with the row is
        // what tells the two tickets apart.
        other.time = u"09:58:59"_qs;
        const ExitVerdict verdict = gate.check.check(scanOf(Scan::AsPrinted, gate.serial, other), Now);
        QCOMPARE(verdict.kind, ExitVerdict::Kind::NotInStore);
    }

    // Without its store the gate still refuses forgeries and late tickets, and records nothing.
    void offlineChecksMacAndTime_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<Scan>("scan");
        QTest::addColumn<int>("minutesAgo");
        QTest::addColumn<QString>("headline");
        addCase(u"valid"_qs, Scan::AsPrinted, 10, u"离线验证：未记录出场"_qs);
        addCase(u"late"_qs, Scan::AsPrinted, 75, u"已超时 15 分钟"_qs);
        addCase(u"forged"_qs, Scan::OneCharacterChanged, 10, u"无效票：伪造或被改动"_qs);
    }
    void offlineChecksMacAndTime()
    {
        QFETCH(QString, backend);
        QFETCH(Scan, scan);
        QFETCH(int, minutesAgo);
        QFETCH(QString, headline);
        Gate gate(backend, Now.addSecs(-60 * minutesAgo));
        // Declared before the check that uses it, so it is destroyed after it.
        const std::unique_ptr<TicketStore> unreachable = gate.fixture.unreachableStore();
        ExitCheck offline(gateConfig(), *unreachable);
        const ExitVerdict verdict = offline.check(scanOf(scan, gate.serial, gate.ticket), Now);
        QCOMPARE(VerdictText::headline(verdict), headline);
        if (verdict.kind == ExitVerdict::Kind::ValidOffline) {
            // The offline verdict has to say why the store could not be asked.
            QVERIFY(!verdict.storeProblem.isEmpty());
        }
        // Nothing was recorded: the gate with its store lets the car out.
        if (minutesAgo <= 60) {
            // Uses the working store on the same ticket. The 75-minute row is left out, as a late
            // ticket would be refused there whether or not an exit was recorded.
            QCOMPARE(gate.check.check(scanOf(Scan::AsPrinted, gate.serial, gate.ticket), Now).kind,
                     ExitVerdict::Kind::Valid);
        }
    }

    // Two gates scanning the same ticket at the same moment, each with its own connection: one
    // exit, and the other gate is told of it.
    void twoGatesRecordOneExit_data() { onEachBackend(u"same moment"_qs); }
    void twoGatesRecordOneExit()
    {
        QFETCH(QString, backend);
        StoreFixture fixture(backend);
        // A store for each thread, so that the two meet in the database and not at a shared
        // connection.
        std::unique_ptr<TicketStore> stores[2] = {fixture.secondStore(), fixture.secondStore()};
        ExitCodeConfig east = gateConfig();
        east.gateName = u"东门"_qs;
        ExitCheck gates[2] = {ExitCheck(gateConfig(), *stores[0]), ExitCheck(east, *stores[1])};
        // A single round may well run one thread after the other; many rounds make it likely that
        // some of them overlap. A new ticket is stored each time, since an exit uses it up.
        for (int round = 0; round < 40; ++round) {
            const TicketRecord ticket{u"1808"_qs, u"浙A1234%1"_qs.arg(round), u"王芳"_qs, u"2026-12-18"_qs,
                                      u"09:55:00"_qs};
            auto staged = fixture.store().stageTicket(ticket);
            const qint64 serial = staged->rowId();
            staged->commit();
            const QString code = scanOf(Scan::AsPrinted, serial, ticket);
            // Each thread writes its own element of both arrays and nothing reads them before the
            // threads have ended, so no lock is needed.
            ExitVerdict verdicts[2];
            std::exception_ptr failures[2];
            {
                // An exception that leaves a thread's function ends the whole program, so
                // failureOf hands it over as a pointer instead. The threads are joined at the end
                // of this block, and that makes the results below complete.
                std::jthread first(
                    [&] { failures[0] = failureOf([&] { verdicts[0] = gates[0].check(code, Now); }); });
                std::jthread second(
                    [&] { failures[1] = failureOf([&] { verdicts[1] = gates[1].check(code, Now); }); });
            }
            for (const std::exception_ptr& failure : failures) {
                if (failure) {
                    // Thrown again on the test's own thread, where Qt Test can report it.
                    std::rethrow_exception(failure);
                }
            }
            const int valid = int(verdicts[0].kind == ExitVerdict::Kind::Valid) +
                              int(verdicts[1].kind == ExitVerdict::Kind::Valid);
            // Zero would mean that both were refused, two that the same ticket let out two cars.
            QCOMPARE(valid, 1);
            const ExitVerdict& refused =
                verdicts[0].kind == ExitVerdict::Kind::Valid ? verdicts[1] : verdicts[0];
            QCOMPARE(refused.kind, ExitVerdict::Kind::AlreadyOut);
            // The refused gate must name the other one, which shows that it read the winner's
            // record and not its own attempt.
            const QString winner = verdicts[0].kind == ExitVerdict::Kind::Valid ? u"北门"_qs : u"东门"_qs;
            QCOMPARE(refused.exit.gate, winner);
        }
        QCOMPARE(fixture.exitsWithoutTicket(), 0);
    }

    // An exit whose ticket was removed afterwards is counted for the check.
    void exitsWithoutTicketAreCounted_data() { onEachBackend(u"ticket removed after its exit"_qs); }
    void exitsWithoutTicketAreCounted()
    {
        QFETCH(QString, backend);
        Gate gate(backend, Now.addSecs(-60));
        QCOMPARE(gate.fixture.exitsWithoutTicket(), 0);
        QCOMPARE(gate.check.check(scanOf(Scan::AsPrinted, gate.serial, gate.ticket), Now).kind,
                 ExitVerdict::Kind::Valid);
        // The exit has to be recorded before the ticket is removed; it stays behind without its
        // ticket and is counted.
        gate.fixture.store().removeTicket(gate.serial);
        QCOMPARE(gate.fixture.exitsWithoutTicket(), 1);
    }
};

QTEST_GUILESS_MAIN(TestExitVerdicts)
#include "tst_exitcheck_verdicts.moc"
