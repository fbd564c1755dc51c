/*
 * Checks the text form of a signed exit code: six colon-separated parts, which are the CT1 tag,
 * key id, desk, serial, a fourteen-digit time and the MAC. Codes are made by signing fields() with
 * the fixed Key, then altered as text and handed back to macHolds, parse or normalized. parse
 * judges the form alone and macHolds the signature, so the tests keep the two apart. Qt Test runs
 * a slot once for each row of the _data slot with the same name.
 */
#include "exitcheck/ExitCode.h"

#include <QRegularExpression>
#include <QTest>

namespace {
const QByteArray Key =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

ExitCodeFields fields(qint64 serial = 1234567)
{
    // The date and time have separators here but not in the code: these two become 20261218093012,
    // which is the text the rows below replace.
    return {.keyId = u"K1"_qs,
            .deskId = u"1"_qs,
            .serial = serial,
            .date = u"2026-12-18"_qs,
            .time = u"09:30:12"_qs};
}
} // namespace

class TestExitCode : public QObject
{
    Q_OBJECT

private slots:
    // What a QR code holds in alphanumeric mode, short enough for a small code, and read back.
    void signedCodeIsAlphanumericAndParses_data()
    {
        QTest::addColumn<qint64>("serial");
        QTest::newRow("first ticket") << qint64(1);
        QTest::newRow("ten millionth") << qint64(10'000'000);
        // Nineteen digits, the longest serial. With it the five parts before the MAC take 4 + 3 +
        // 2 + 20 + 15 = 44 characters with their colons, which leaves 16 for the MAC within the
        // limit of 60.
        QTest::newRow("largest row id") << std::numeric_limits<qint64>::max();
    }
    void signedCodeIsAlphanumericAndParses()
    {
        QFETCH(qint64, serial);
        const QString code = ExitCode::sign(fields(serial), Key);
        QVERIFY2(QRegularExpression(u"^[A-Z0-9:]+$"_qs).match(code).hasMatch(), qPrintable(code));
        // 4-M holds 90 alphanumeric characters.
        QVERIFY2(code.size() <= 60, qPrintable(code));
        // A MAC character carries five bits; section 5 is the part after the fifth colon.
        QCOMPARE(code.section(u':', 5).size(), ExitCode::MacBits / 5);
        QVERIFY(ExitCode::macHolds(code, Key));
        const std::optional<ExitCodeFields> parsed = ExitCode::parse(code);
        QVERIFY(parsed);
        QCOMPARE(*parsed, fields(serial));
    }

    // The MAC covers every field: any change to the text, or another key, breaks it.
    void everyChangeBreaksTheMac_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("key id") << u"CT1:K1:"_qs << u"CT1:K2:"_qs;
        QTest::newRow("desk") << u":K1:1:"_qs << u":K1:2:"_qs;
        QTest::newRow("serial") << u":1234567:"_qs << u":1234568:"_qs;
        QTest::newRow("minute") << u"0930"_qs << u"0931"_qs;
    }
    void everyChangeBreaksTheMac()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QString code = ExitCode::sign(fields(), Key);
        // Without this, a replacement that finds nothing would leave the code as it was and test
        // nothing.
        QVERIFY(code.contains(from));
        code.replace(from, to);
        // The altered code still has a proper form, so it is the MAC that refuses it.
        QVERIFY(ExitCode::parse(code));
        QVERIFY(!ExitCode::macHolds(code, Key));
    }

    void anotherKeyDoesNotHold()
    {
        const QString code = ExitCode::sign(fields(), Key);
        QVERIFY(!ExitCode::macHolds(code, ExitCode::generateKey()));
        QVERIFY(!ExitCode::macHolds(code, {}));
        QCOMPARE(ExitCode::generateKey().size(), 32);
        QVERIFY(ExitCode::generateKey() != ExitCode::generateKey());
    }

    // How scanners type it: any case, with the keys they send after the code.
    void scannedTextIsNormalized_data()
    {
        QTest::addColumn<QString>("scanned");
        const QString code = ExitCode::sign(fields(), Key);
        QString inverted = code;
        for (QChar& c : inverted) {
            // Digits and colons have no case and stay as they are.
            c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        QTest::newRow("as printed") << code;
        QTest::newRow("lower case") << code.toLower();
        QTest::newRow("caps lock") << inverted;
        QTest::newRow("tab suffix") << code + u'\t';
        QTest::newRow("cr lf suffix") << code + u"\r\n"_qs;
        // The cut after ten characters falls inside the serial, as "CT1:K1:1:1 234567", so spaces
        // must go from the middle as well as from the ends.
        QTest::newRow("stray spaces") << u"  "_qs + code.left(10) + u' ' + code.mid(10) + u' ';
    }
    void scannedTextIsNormalized()
    {
        QFETCH(QString, scanned);
        const QString code = ExitCode::normalized(scanned);
        QCOMPARE(code, ExitCode::sign(fields(), Key));
    }

    void malformedCodesDoNotParse_data()
    {
        QTest::addColumn<QString>("code");
        const QString good = ExitCode::sign(fields(), Key);
        QTest::newRow("empty") << QString();
        QTest::newRow("tag only") << u"CT1:"_qs;
        // replace edits in place, so these rows work on a copy of the code.
        QTest::newRow("other tag") << QString(good).replace(u"CT1:"_qs, u"CT2:"_qs);
        QTest::newRow("field missing") << good.section(u':', 0, 4);
        QTest::newRow("field too many") << good + u":X"_qs;
        QTest::newRow("serial not a number") << QString(good).replace(u":1234567:"_qs, u":12A4567:"_qs);
        // Month 13; the next row has minute 60. Both keep fourteen digits, so counting digits
        // would not find them.
        QTest::newRow("no such day") << QString(good).replace(u"20261218"_qs, u"20261318"_qs);
        QTest::newRow("no such minute") << QString(good).replace(u"093012"_qs, u"096012"_qs);
        QTest::newRow("short mac") << good.chopped(1);
        QTest::newRow("key id too long") << QString(good).replace(u":K1:"_qs, u":K123456789:"_qs);
    }
    void malformedCodesDoNotParse()
    {
        QFETCH(QString, code);
        QVERIFY(!ExitCode::parse(code));
    }
};

QTEST_GUILESS_MAIN(TestExitCode)
#include "tst_exitcheck_code.moc"
