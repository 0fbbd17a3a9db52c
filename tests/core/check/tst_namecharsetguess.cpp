/*
 * Feeds raw file name bytes and a chosen charset to likelyNameCharsets, and checks the list of
 * charsets it proposes instead. The data function holds one case per row, and QTEST compares the
 * result with that row's likely column, order included.
 */
#include "core/check/CheckFixture.h"

class TestNameCharsetGuess : public QObject
{
    Q_OBJECT

private slots:
    void likelyCharsets_data();
    void likelyCharsets();
};

void TestNameCharsetGuess::likelyCharsets_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("likely");

    // The last literal is split after \xdf because a hex escape takes in every hex digit that
    // follows, and e is one.
    QTest::newRow("Latin-1 accents") << QByteArrayList{"caf\xe9", "M\xfcller",
                                                       "Gr\xf6\xdf"
                                                       "e"}
                                     << "UTF-8" << QStringList{"iso8859-1", "CP1252"};
    // 0x80 is the euro sign in CP1252 but a control character in ISO 8859-1, so only CP1252 is
    // expected.
    QTest::newRow("euro sign") << QByteArrayList{"prix 5\x80.txt"} << "UTF-8"
                               << QStringList{"CP1252"};
    QTest::newRow("Cyrillic in CP1251")
        << QByteArrayList{"\xcf\xf0\xe8\xe2\xe5\xf2.txt", "\xc4\xee\xea\xf3\xec\xe5\xed\xf2"}
        << "UTF-8" << QStringList{"CP1251"};
    QTest::newRow("Cyrillic in KOI8-R")
        << QByteArrayList{"\xf0\xd2\xc9\xd7\xc5\xd4.txt", "\xe4\xcf\xcb\xd5\xcd\xc5\xce\xd4"}
        << "UTF-8" << QStringList{"KOI8-R"};
    QTest::newRow("Greek in CP1253")
        << QByteArrayList{"\xca\xe1\xeb\xe7\xec\xdd\xf1\xe1"} << "UTF-8" << QStringList{"CP1253"};
    QTest::newRow("Japanese in Shift_JIS")
        << QByteArrayList{"\x93\xfa\x96\x7b\x8c\xea.txt", "\x82\xd0\x82\xe7\x82\xaa\x82\xc8"}
        << "UTF-8" << QStringList{"CP932"};
    QTest::newRow("UTF-8 names in a 7-bit charset")
        << QByteArrayList{"caf\xc3\xa9"} << "iso-2022-JP" << QStringList{"UTF-8"};
    // An empty list is expected here: no charset is to be proposed for these bytes.
    QTest::newRow("noise") << QByteArrayList{"x\x80\x81"} << "UTF-8" << QStringList{};
}

void TestNameCharsetGuess::likelyCharsets()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QString, chosen);
    QTEST(likelyNameCharsets(names, Charset(chosen)), "likely");
}

QTEST_MAIN(TestNameCharsetGuess)
#include "tst_namecharsetguess.moc"
