/*
 * Checks encodeVolumeLabel() against a table of labels, charsets and expected bytes.
 * encoding_data() fills the rows and Qt Test runs encoding() once for each. A row expects either
 * exact bytes or a refusal whose problem text names the charset. The rows settle that the limit of
 * 32 counts encoded bytes, not letters.
 */
#include "request/VolumeLabel.h"

#include <QTest>

class TestVolumeLabel : public QObject
{
    Q_OBJECT

private slots:
    void encoding_data();
    void encoding();
};

void TestVolumeLabel::encoding_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("bytes"); // empty with refused = true
    QTest::addColumn<bool>("refused");

    QTest::newRow("latin-1") << "Été"
                             << "iso8859-1" << QByteArray("\xC9t\xE9") << false;
    QTest::newRow("utf-8") << "Été"
                           << "UTF-8" << QByteArray("\xC3\x89t\xC3\xA9") << false;
    QTest::newRow("cyrillic in KOI8-R") << "Дом"
                                        << "KOI8-R" << QByteArray("\xE4\xCF\xCD") << false;
    // A stateful charset ends in its initial state: the converter's shift back is part of it.
    QTest::newRow("japanese in ISO-2022-JP")
        << "日本"
        << "ISO-2022-JP" << QByteArray("\x1b$BF|K\\\x1b(B") << false;
    // An empty label is accepted with no bytes; the refused column tells it apart from a refusal,
    // which has none either.
    QTest::newRow("empty") << ""
                           << "iso8859-1" << QByteArray() << false;
    QTest::newRow("not in the charset") << "Дом"
                                        << "iso8859-1" << QByteArray() << true;
    QTest::newRow("32 bytes") << QString(32, QLatin1Char('x')) << "UTF-8" << QByteArray(32, 'x')
                              << false;
    QTest::newRow("33 bytes") << QString(33, QLatin1Char('x')) << "UTF-8" << QByteArray() << true;
    // é takes two bytes in UTF-8, so 31 letters make 62 bytes, over the limit of 32; in the next
    // row the same letters take one byte each and fit.
    QTest::newRow("31 letters, 62 bytes")
        << QString(31, QChar(0xE9)) << "UTF-8" << QByteArray() << true;
    QTest::newRow("31 letters, 31 bytes")
        << QString(31, QChar(0xE9)) << "iso8859-1" << QByteArray(31, '\xE9') << false;
    // Plain ASCII keeps its bytes under this charset, while the next row shows that one accented
    // letter is enough for a refusal.
    QTest::newRow("charset unknown here, ascii") << "abc"
                                                 << "MuleLao-1" << QByteArray("abc") << false;
    QTest::newRow("charset unknown here, accent") << "é"
                                                  << "MuleLao-1" << QByteArray() << true;
}

void TestVolumeLabel::encoding()
{
    QFETCH(QString, label);
    QFETCH(QString, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);

    const EncodedVolumeLabel encoded = encodeVolumeLabel(label, Charset(charset));
    // Checked first: QCOMPARE leaves the function on a mismatch, so bytes is dereferenced below
    // only after a success.
    QCOMPARE(!encoded, refused);
    if (refused) {
        QVERIFY(encoded.problem.contains(QStringLiteral("volume label")));
        QVERIFY(encoded.problem.contains(charset));
    } else {
        QCOMPARE(*encoded.bytes, bytes);
    }
}

QTEST_GUILESS_MAIN(TestVolumeLabel)
#include "tst_volumelabel.moc"
