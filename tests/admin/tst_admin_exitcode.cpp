// `ctprint-admin exit-key` and `verify`, run as the real program on real SQLCipher files, with codes
// signed over tickets stored through the store.

#include "AdminFixture.h"
#include "support/FileModes.h"
#include "support/PrivateSettings.h"

#include "exitcheck/ExitCode.h"
#include "support/FileBytes.h"

#include <QDateTime>
#include <QTest>

namespace {
// Checks the exit-code commands from the outside: keys are made and retired by the program, codes
// are signed here with the key read back from the settings, and the program's verdict is compared
// with what the store then holds. In the verdict test, Before sets what happened to the ticket,
// key or database earlier, and Scan sets how the scanned text differs from the printed code; the
// two are applied in that order, after the ticket is stored and signed. The test keeps its own
// store open beside the program, so it can see whether an exit was recorded without trusting the
// printed text. The other tests follow the keys through their life and check that refused commands
// leave the settings file unchanged byte for byte.
enum class Before
{
    Nothing,
    Verify,
    VerifyWithoutRecord,
    NewKeyOldRetired,
    DatabaseUnreachable
};
// The first five forms must be accepted as the ticket's code. The others must be refused, each for
// one reason only, so that a failing row points at one rule.
enum class Scan
{
    AsPrinted,
    LowerCase,
    MixedCase,
    TabAfter,
    CrAfter,
    MacCharacterChanged,
    TimeMoved,
    SerialChanged,
    OtherInstallationsKey,
    NotStored,
    Garbage,
    Empty,
};

// Written to the settings before the run, then expected both in the printed exit line and in the
// stored exit.
const QString Gate = u"北门"_qs;
// These two headlines also choose the checks at the end of the verdict test: a row that expects
// one of them must reveal nothing about the ticket.
const QString Forged = u"无效票：伪造或被改动"_qs;
const QString NotACode = u"无法识别：不是停车票的码"_qs;

QStringList linesOf(const QByteArray& out)
{
    QStringList lines = QString::fromUtf8(out).split(u'\n');
    // The line break at the end of the output leaves one empty element; only that one is removed,
    // so an empty line before it still counts. Empty output gives an empty list.
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// A code's part (0 the tag, 3 the serial, 4 the time, 5 the MAC) replaced.
QString withPart(const QString& code, int part, const QString& value)
{
    // The part must exist in the code, as the index is not checked. withPart("a:b:c", 1, "x")
    // gives "a:x:c".
    QStringList parts = code.split(u':');
    parts[part] = value;
    return parts.join(u':');
}

QChar otherThan(QChar c, QChar instead, QChar otherwise)
{
    // The result differs from `c` as long as the two choices differ: with choices A and B, an A
    // becomes B and a 7 becomes A. A fixed replacement would sometimes leave the code unchanged.
    return c == instead ? otherwise : instead;
}

// A stored ticket of this installation with its exit code.
struct SignedTicket
{
    // The row id of the ticket in the store, which is also what the code carries as its serial.
    qint64 serial = 0;
    TicketRecord record;
    QString code;
};
} // namespace

class TestAdminExitCode : public QObject
{
    Q_OBJECT

private slots:
    // Called before each test method and each data row, so a skip in here applies to a single row
    // at a time.
    void init() { SKIP_UNLESS_SETTINGS_CAN_BE_PRIVATE(); }
    void verifyGivesTheGatesVerdict_data();
    void verifyGivesTheGatesVerdict();
    void exitKeysAreMadeListedShownAndRetired();
    void exitKeyRefusesAFileOthersCanRead();
};

void TestAdminExitCode::verifyGivesTheGatesVerdict_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<Scan>("scan");
    QTest::addColumn<QStringList>("options");
    // Counted back from the time of the test run, because the program judges the ticket by the
    // real clock.
    QTest::addColumn<int>("issuedSecondsAgo");
    QTest::addColumn<QString>("headline"); // its start, for a headline holding a time
    // The exit code of the run: 0 only for a ticket that may leave now, 1 for any other verdict in
    // these rows.
    QTest::addColumn<int>("status");
    // The state in the store after the run, whoever caused it. In the row "second verify,
    // --no-record" it is true because the first verify recorded the exit.
    QTest::addColumn<bool>("exitRecorded");

    const QStringList none;
    const QStringList noRecord{u"--no-record"_qs};
    QTest::newRow("valid") << Before::Nothing << Scan::AsPrinted << none << 60 << u"有效"_qs << 0 << true;
    QTest::newRow("valid, --no-record")
        << Before::Nothing << Scan::AsPrinted << noRecord << 60 << u"有效"_qs << 0 << false;
    QTest::newRow("second verify") << Before::Verify << Scan::AsPrinted << none << 60 << u"已出场 "_qs << 1
                                   << true;
    QTest::newRow("second verify, --no-record")
        << Before::Verify << Scan::AsPrinted << noRecord << 60 << u"已出场 "_qs << 1 << true;
    // A verify with --no-record must leave the ticket open, so the verify after it still finds it
    // valid and records the exit.
    QTest::newRow("after a --no-record verify")
        << Before::VerifyWithoutRecord << Scan::AsPrinted << none << 60 << u"有效"_qs << 0 << true;
    // 60 * 60 + 30 = 3630 seconds: the 30 seconds past the hour already count as one minute, and a
    // late ticket gets no exit recorded.
    QTest::newRow("late by a part of a minute")
        << Before::Nothing << Scan::AsPrinted << none << 60 * 60 + 30 << u"已超时 1 分钟"_qs << 1 << false;
    QTest::newRow("lower case (Caps Lock on)")
        << Before::Nothing << Scan::LowerCase << none << 60 << u"有效"_qs << 0 << true;
    QTest::newRow("mixed case") << Before::Nothing << Scan::MixedCase << none << 60 << u"有效"_qs << 0
                                << true;
    QTest::newRow("tab after it") << Before::Nothing << Scan::TabAfter << none << 60 << u"有效"_qs << 0
                                  << true;
    QTest::newRow("CR after it") << Before::Nothing << Scan::CrAfter << none << 60 << u"有效"_qs << 0 << true;
    QTest::newRow("a character of the MAC changed")
        << Before::Nothing << Scan::MacCharacterChanged << none << 60 << Forged << 1 << false;
    QTest::newRow("time moved") << Before::Nothing << Scan::TimeMoved << none << 60 << Forged << 1 << false;
    QTest::newRow("serial of another stored ticket")
        << Before::Nothing << Scan::SerialChanged << none << 60 << Forged << 1 << false;
    QTest::newRow("another installation's key")
        << Before::Nothing << Scan::OtherInstallationsKey << none << 60 << Forged << 1 << false;
    // The code is unchanged and was signed properly, but its key is no longer in the settings, so
    // the verdict is the same as for a forged one.
    QTest::newRow("retired key") << Before::NewKeyOldRetired << Scan::AsPrinted << none << 60 << Forged << 1
                                 << false;
    QTest::newRow("signed, not in this database")
        << Before::Nothing << Scan::NotStored << none << 60 << u"本库无此票"_qs << 1 << false;
    // The signature can be checked without the database, hence a headline of its own. The status
    // is still 1, since nobody can tell whether the car has left before.
    QTest::newRow("database cannot be opened") << Before::DatabaseUnreachable << Scan::AsPrinted << none << 60
                                               << u"离线验证：未记录出场"_qs << 1 << false;
    QTest::newRow("garbage") << Before::Nothing << Scan::Garbage << none << 60 << NotACode << 1 << false;
    QTest::newRow("empty") << Before::Nothing << Scan::Empty << none << 60 << NotACode << 1 << false;
}

void TestAdminExitCode::verifyGivesTheGatesVerdict()
{
    QFETCH(Before, before);
    QFETCH(Scan, scan);
    QFETCH(QStringList, options);
    QFETCH(int, issuedSecondsAgo);
    QFETCH(QString, headline);
    QFETCH(int, status);
    QFETCH(bool, exitRecorded);
    AdminFixture f;
    // The key must exist before the tickets are made, as their codes are signed with it. The first
    // key of a fresh fixture gets the id K1.
    QCOMPARE(f.run({u"exit-key"_qs, u"--generate"_qs}).exitCode, 0);
    Settings(f.settingsPath).setValue(SettingsKey::GateName, Gate);
    const QByteArray key = Settings(f.settingsPath).exitCodeConfig().keys.value(u"K1"_qs);
    // Stops the test here if the key was not stored; signing with an empty key would make later
    // failures hard to read.
    QCOMPARE(key.size(), 32);

    const QDateTime issued = QDateTime::currentDateTime().addSecs(-issuedSecondsAgo);
    const auto store = f.store();
    // Stores one ticket and signs its code. The row id is read from the staged ticket before the
    // commit, and the signature covers key id, desk, serial, date and time but not the plate.
    const auto stored = [&](const QString& plate) {
        SignedTicket ticket;
        ticket.record = {u"1808"_qs, plate, u"张三"_qs, issued.toString(u"yyyy-MM-dd"_qs),
                         issued.toString(u"HH:mm:ss"_qs)};
        const auto staged = store->stageTicket(ticket.record);
        ticket.serial = staged->rowId();
        staged->commit();
        ticket.code =
            ExitCode::sign({u"K1"_qs, u"1"_qs, ticket.serial, ticket.record.date, ticket.record.time}, key);
        return ticket;
    };
    const SignedTicket ticket = stored(u"浙A12345"_qs);
    // Differs from the first ticket only in plate and serial. A code moved to its serial therefore
    // agrees with a stored ticket in date and time, and only the MAC can give it away.
    const SignedTicket other = stored(u"浙B67890"_qs);

    switch (before) {
    case Before::Nothing:
        break;
    case Before::Verify:
        QCOMPARE(f.run({u"verify"_qs, ticket.code}).exitCode, 0);
        break;
    case Before::VerifyWithoutRecord:
        QCOMPARE(f.run({u"verify"_qs, ticket.code, u"--no-record"_qs}).exitCode, 0);
        break;
    case Before::NewKeyOldRetired:
        // The new key has to come first: the current key cannot be retired, and K1 stops being
        // current only once K2 exists.
        QCOMPARE(f.run({u"exit-key"_qs, u"--generate"_qs}).exitCode, 0);
        QCOMPARE(f.run({u"exit-key"_qs, u"--retire"_qs, u"K1"_qs}).exitCode, 0);
        break;
    case Before::DatabaseUnreachable:
        // Only the program is locked out. The store of this test was opened before with the right
        // password and still serves the checks at the end.
        Settings(f.settingsPath).setValue(SettingsKey::DatabasePassword, u"not the key"_qs);
        break;
    }

    QString scanned = ticket.code;
    switch (scan) {
    case Scan::AsPrinted:
        break;
    case Scan::LowerCase:
        scanned = scanned.toLower();
        break;
    case Scan::MixedCase:
        // Lowers every second character, so both cases occur side by side in one code.
        for (qsizetype i = 0; i < scanned.size(); i += 2) {
            scanned[i] = scanned.at(i).toLower();
        }
        break;
    case Scan::TabAfter:
        scanned += u'\t';
        break;
    case Scan::CrAfter:
        scanned += u'\r';
        break;
    case Scan::MacCharacterChanged: {
        const qsizetype last = scanned.size() - 1;
        // The last character of the code belongs to the MAC, its last part.
        scanned[last] = otherThan(scanned.at(last), u'A', u'B');
        break;
    }
    case Scan::TimeMoved: {
        QString time = scanned.section(u':', 4, 4);
        // A time that ends in 5 now ends in 0, and one that ends in 0 now ends in 1, so it always
        // differs from the signed time.
        time.back() = otherThan(time.back(), u'0', u'1');
        scanned = withPart(scanned, 4, time);
        break;
    }
    case Scan::SerialChanged:
        scanned = withPart(scanned, 3, QString::number(other.serial));
        break;
    case Scan::OtherInstallationsKey:
        // Key id and fields are those of the real ticket and only the key bytes differ, so knowing
        // the id K1 must not be enough.
        scanned = ExitCode::sign({u"K1"_qs, u"1"_qs, ticket.serial, ticket.record.date, ticket.record.time},
                                 ExitCode::generateKey());
        break;
    case Scan::NotStored:
        // A correct signature over a serial far beyond the two stored rows: the code passes the
        // key check and must fail at the lookup in the database.
        scanned = ExitCode::sign(
            {u"K1"_qs, u"1"_qs, other.serial + 1000, ticket.record.date, ticket.record.time}, key);
        break;
    case Scan::Garbage:
        scanned = u"hello, world"_qs;
        break;
    case Scan::Empty:
        scanned.clear();
        break;
    }

    const AdminRun run = f.run(QStringList{u"verify"_qs, scanned} + options);

    // A refused ticket is a normal answer, so its verdict goes to standard output and standard
    // error stays empty.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, status);
    const QStringList lines = linesOf(run.out);
    QVERIFY2(lines.value(0).startsWith(headline), run.out.constData());
    const QString ticketLine =
        u"plate: 浙A12345, room: 1808, attendant: 张三, issued %1 %2 at desk 1, serial %3"_qs.arg(
            ticket.record.date, ticket.record.time, QString::number(ticket.serial));
    // Tickets that are valid, already out or late are all found in the database, so their details
    // follow the headline.
    if (status == 0 || headline.startsWith(u"已")) {
        QCOMPARE(lines.value(1), ticketLine);
    }
    // The third line tells of an exit either from the earlier verify or from this run. A valid
    // ticket under --no-record has none, which is why the options must be empty.
    if (headline == u"已出场 "_qs || (status == 0 && options.isEmpty())) {
        QVERIFY2(lines.value(2).startsWith(u"exit recorded at "_qs +
                                           QDate::currentDate().toString(u"yyyy-MM-dd"_qs)),
                 run.out.constData());
        QVERIFY2(lines.value(2).endsWith(u" by gate "_qs + Gate), run.out.constData());
    }
    if (before == Before::DatabaseUnreachable) {
        QVERIFY2(lines.value(2).startsWith(u"the database cannot be reached, no exit recorded: "_qs),
                 run.out.constData());
    }
    // A code that does not hold learns nothing from the database.
    if (headline == Forged || headline == NotACode) {
        QCOMPARE(lines.size(), 2);
        QVERIFY(!run.out.contains("浙A12345"));
    }
    // The output is lowered first because toHex() gives lower-case digits; a key printed in
    // capitals would otherwise slip through.
    QVERIFY(!run.out.toLower().contains(key.toHex()));

    // Without an exit to store, this call only looks the ticket up, so the check does not change
    // what it measures.
    const ExitLookup lookup =
        store->recordExit(ticket.serial, ticket.record.date, ticket.record.time, std::nullopt);
    QCOMPARE(lookup.outcome, exitRecorded ? ExitLookup::Outcome::AlreadyOut : ExitLookup::Outcome::Open);
    if (exitRecorded) {
        QCOMPARE(lookup.exit.gate, Gate);
    }
    // No row may touch the second ticket, above all not the one that puts its serial into the
    // first ticket's code.
    QCOMPARE(store->recordExit(other.serial, other.record.date, other.record.time, std::nullopt).outcome,
             ExitLookup::Outcome::Open);
}

void TestAdminExitCode::exitKeysAreMadeListedShownAndRetired()
{
    AdminFixture f;
    // Reads the settings file again at each call, so it follows the changes the program makes. An
    // id without a key gives an empty result.
    const auto keyHex = [&](const QString& id) {
        return Settings(f.settingsPath).exitCodeConfig().keys.value(id).toHex();
    };
    // Returns the key list without its first line. On a leaked key or a failed run it returns a
    // text that says so, which then shows up in the failing comparison of the caller.
    const auto list = [&] {
        const AdminRun run = f.run({u"exit-key"_qs});
        for (const QString& id : {u"K1"_qs, u"K2"_qs, u"K3"_qs}) {
            // The test for an empty key is needed: contains() is true for an empty text, so K2
            // would count as shown before it was made.
            if (!keyHex(id).isEmpty() && run.out.toLower().contains(keyHex(id))) {
                return u"shows the key "_qs + id;
            }
        }
        return run.exitCode == 0 ? QString::fromUtf8(run.out).section(u'\n', 1) : QString::fromUtf8(run.err);
    };
    QVERIFY(f.run({u"exit-key"_qs}).out.contains("holds no exit keys"));

    const AdminRun first = f.run({u"exit-key"_qs, u"--generate"_qs});
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.startsWith("The new exit key K1 is stored in "), first.out.constData());
    // Making a key does not switch the codes on; the list says so until Ticket/ExitCode is set to
    // true below.
    QCOMPARE(list(), u"K1 (current)\nTicket/ExitCode is not true: the desks print no exit codes\n"_qs);
    Settings(f.settingsPath).setValue(SettingsKey::ExitCode, u"true"_qs);
    QCOMPARE(list(), u"K1 (current)\n"_qs);
    const AdminRun second = f.run({u"exit-key"_qs, u"--generate"_qs});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains("tickets signed with K1 stay valid"), second.out.constData());
    QCOMPARE(list(), u"K1\nK2 (current)\n"_qs);
    // 32 key bytes written as hexadecimal digits, two for each byte.
    QCOMPARE(keyHex(u"K1"_qs).size(), 64);
    QVERIFY(keyHex(u"K1"_qs) != keyHex(u"K2"_qs));
    COMPARE_PRIVATE_MODE(f.settingsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Shown only when asked, the id in either case.
    for (const QString& id : {u"K1"_qs, u"k1"_qs}) {
        const AdminRun show = f.run({u"exit-key"_qs, u"--show"_qs, id});
        QCOMPARE(show.exitCode, 0);
        QCOMPARE(show.out, keyHex(u"K1"_qs) + '\n');
    }

    // Taken before the three refused commands and compared after them: a refusal must not even
    // rewrite the file with the same settings.
    const QByteArray settingsBefore = fileBytes(f.settingsPath);
    for (const auto& [arguments, said] :
         {std::pair{QStringList{u"--retire"_qs, u"K2"_qs}, "K2 is the current exit key"},
          std::pair{QStringList{u"--retire"_qs, u"K7"_qs}, "holds no exit key K7 (it holds K1, K2)"},
          std::pair{QStringList{u"--show"_qs, u"K7"_qs}, "holds no exit key K7"}}) {
        const AdminRun refused = f.run(QStringList{u"exit-key"_qs} + arguments);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.out, QByteArray());
        QVERIFY2(refused.err.contains(said), refused.err.constData());
    }
    QCOMPARE(fileBytes(f.settingsPath), settingsBefore);

    // Works now because K2 is the current key and K1 only keeps older tickets valid.
    const AdminRun retired = f.run({u"exit-key"_qs, u"--retire"_qs, u"K1"_qs});
    QCOMPARE(retired.exitCode, 0);
    QVERIFY2(retired.out.startsWith("Retired the exit key K1"), retired.out.constData());
    QCOMPARE(list(), u"K2 (current)\n"_qs);
    // A retired id never names another key.
    QCOMPARE(f.run({u"exit-key"_qs, u"--generate"_qs}).exitCode, 0);
    // K1 is free again at this point, yet the new key is K3 and not a second K1.
    QCOMPARE(list(), u"K2\nK3 (current)\n"_qs);
    // The file was rewritten several times since the first look, and its mode must have survived
    // that.
    COMPARE_PRIVATE_MODE(f.settingsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestAdminExitCode::exitKeyRefusesAFileOthersCanRead()
{
    AdminFixture f;
    SET_FILE_MODE(f.settingsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Taken after the mode was opened up, so the comparison at the end sees only what the program
    // does.
    const QByteArray settingsBefore = fileBytes(f.settingsPath);

    const AdminRun run = f.run({u"exit-key"_qs, u"--generate"_qs});

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // The refusal has to give the user the very command that makes this file private again.
    QVERIFY2(run.err.contains(FileModes::makePrivateCommand(f.settingsPath).toUtf8()), run.err.constData());
    QCOMPARE(fileBytes(f.settingsPath), settingsBefore);
}

// Supplies a main() without a GUI; the moc file of the class above has to be included in this file
// after it.
QTEST_GUILESS_MAIN(TestAdminExitCode)
#include "tst_admin_exitcode.moc"
