/*
 * Checks the two conversions of IconvConverter side by side, then which object holds the handle
 * after a move. convert() gives the whole output or nothing; convertUnflushed() fills a buffer
 * with what could be converted and reports whether the input was complete and whether something is
 * still held back. conversion_data() gives each input its expectations for both, and conversion()
 * runs them on one converter.
 */
#include "support/IconvConverter.h"

#include <QTest>

#include <utility>

class TestIconvConverter : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void moveHandsOverTheHandle();
};

void TestIconvConverter::conversion_data()
{
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QByteArray>("output");    // convert()'s, when converted
    QTest::addColumn<QByteArray>("unflushed"); // convertUnflushed()'s bytes
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("heldBack");

    const QByteArray utf16 = "UTF-16BE";
    // é is C3 A9 in UTF-8 and 00 E9 in UTF-16BE. The expected bytes need an explicit length
    // because they begin with a zero byte, where a plain C string would end.
    QTest::newRow("plain") << utf16 << QByteArray("UTF-8") << QByteArray("a\xC3\xA9") << true
                           << QByteArray("\0a\0\xE9", 4) << QByteArray("\0a\0\xE9", 4) << true
                           << false;
    QTest::newRow("invalid byte keeps what precedes")
        << utf16 << QByteArray("UTF-8") << QByteArray("a\xFF") << false << QByteArray()
        << QByteArray("\0a", 2) << false << false;
    // C3 opens a two-byte sequence that the input never finishes: the letter before it stays in
    // the unflushed bytes, while convert() gives nothing.
    QTest::newRow("cut short at the end keeps what precedes")
        << utf16 << QByteArray("UTF-8") << QByteArray("a\xC3") << false << QByteArray()
        << QByteArray("\0a", 2) << false << false;
    // The decoder waits for a combining mark that never comes.
    QTest::newRow("held back until the shift back")
        << utf16 << QByteArray("CP1255") << QByteArray("\xF9") << true << QByteArray("\x05\xE9", 2)
        << QByteArray() << true << true;
    // ESC $ B switches to the two-byte set, F| is the character and ESC ( B switches back to
    // ASCII. Only convert() writes that last sequence; convertUnflushed() stops before it and sets
    // heldBack, although the input is complete.
    QTest::newRow("shift back to the initial state")
        << QByteArray("ISO-2022-JP") << QByteArray("UTF-8") << QByteArray("\xE6\x97\xA5") << true
        << QByteArray("\x1b$BF|\x1b(B") << QByteArray("\x1b$BF|") << true << true;
    QTest::newRow("unknown charset") << utf16 << QByteArray("NO-SUCH-CHARSET") << QByteArray("a")
                                     << false << QByteArray() << QByteArray() << false << false;
}

void TestIconvConverter::conversion()
{
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, input);
    QFETCH(bool, converted);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, unflushed);
    QFETCH(bool, complete);
    QFETCH(bool, heldBack);

    const IconvConverter converter(to.constData(), from.constData());
    // Twice each: every call starts from the initial state, whatever the last one left.
    for (int round = 0; round < 2; ++round) {
        const std::optional<QByteArray> result = converter.convert(input);
        QCOMPARE(result.has_value(), converted);
        if (converted)
            QCOMPARE(*result, output);

        QByteArray buffer;
        const IconvConverter::Unflushed part = converter.convertUnflushed(input, buffer);
        QCOMPARE(buffer.first(part.size), unflushed);
        QCOMPARE(part.complete, complete);
        QCOMPARE(part.heldBack, heldBack);
    }
}

void TestIconvConverter::moveHandsOverTheHandle()
{
    IconvConverter first("UTF-16BE", "UTF-8");
    IconvConverter second(std::move(first));
    QVERIFY(!first.isValid());
    QVERIFY(!first.convert("a"));
    // A failed conversion turns into "none" and shows as a mismatch, so no empty optional is
    // dereferenced.
    QCOMPARE(second.convert("a").value_or("none"), QByteArray("\0a", 2));

    // The byte order differs from the other converter's: had the assignment kept this handle, the
    // letter would come out as 61 00 and not 00 61.
    IconvConverter third("UTF-16LE", "UTF-8");
    third = std::move(second); // closes its own handle, takes the other
    QVERIFY(!second.isValid());
    QCOMPARE(third.convert("a").value_or("none"), QByteArray("\0a", 2));

    IconvConverter none;
    QVERIFY(!none.isValid());
    QVERIFY(!none.convert("a"));
}

QTEST_APPLESS_MAIN(TestIconvConverter)
#include "tst_iconvconverter.moc"
