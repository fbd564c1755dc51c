// The store derives SQLCipher's page key itself; a key that differs in one bit opens no database,
// so the derivation must agree with RFC 6070's vectors and with OpenSSL's own PBKDF2 at the edges
// of HMAC's key block and of the digest's length.

#include "store/sqlcipher/Pbkdf2.h"

#include <QTest>

#include <openssl/evp.h>

class TestStorePbkdf2 : public QObject
{
    Q_OBJECT

private slots:
    void publishedVectors_data();
    void publishedVectors();
    void agreesWithOpenSsl_data();
    void agreesWithOpenSsl();
};

void TestStorePbkdf2::publishedVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expectedHex");

    QTest::newRow("one iteration") << QByteArray("password") << QByteArray("salt") << 1
                                   << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
    QTest::newRow("two iterations") << QByteArray("password") << QByteArray("salt") << 2
                                    << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096
                                     << QByteArray("4b007901b765489abead49d926f721d065a429c1");
    QTest::newRow("two blocks, the second cut")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
        << 4096 << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    QTest::newRow("NUL bytes inside") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                                      << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
}

void TestStorePbkdf2::publishedVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expectedHex);

    const QByteArray derived = pbkdf2HmacSha1(password, salt, iterations, int(expectedHex.size() / 2));

    QCOMPARE(derived.toHex(), expectedHex);
}

void TestStorePbkdf2::agreesWithOpenSsl_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<int>("length");

    const QByteArray salt = QByteArray::fromHex("00ff10e0c1a2b3c4d5e6f708192a3b4c");
    // SQLCipher's own use: a 32-byte key from a 16-byte file salt, 64,000 iterations.
    QTest::newRow("a desk's passphrase") << QByteArray("澄岚酒店 停车 2026") << salt << 64000 << 32;
    QTest::newRow("password of one byte") << QByteArray("k") << salt << 100 << 32;
    QTest::newRow("password filling HMAC's block") << QByteArray(64, 'p') << salt << 100 << 32;
    QTest::newRow("password one byte over the block, hashed first")
        << QByteArray(65, 'p') << salt << 100 << 32;
    QTest::newRow("long generated password") << QByteArray(200, '\xA7') << salt << 100 << 32;
    QTest::newRow("empty salt") << QByteArray("key") << QByteArray() << 100 << 32;
    QTest::newRow("salt longer than a block") << QByteArray("key") << QByteArray(150, 's') << 100 << 32;
    QTest::newRow("exactly one digest") << QByteArray("key") << salt << 100 << 20;
    QTest::newRow("three blocks, the last cut") << QByteArray("key") << salt << 100 << 41;
}

void TestStorePbkdf2::agreesWithOpenSsl()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QByteArray expected(length, Qt::Uninitialized);
    QVERIFY(PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                   iterations, length, reinterpret_cast<unsigned char*>(expected.data())));

    QCOMPARE(pbkdf2HmacSha1(password, salt, iterations, length).toHex(), expected.toHex());
}

QTEST_GUILESS_MAIN(TestStorePbkdf2)
#include "tst_store_pbkdf2.moc"
