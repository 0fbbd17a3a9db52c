/*
 * Checks how progress lines are recognised and how raw output is cut into lines. Single lines go
 * to a parser that yields a whole percentage or nothing, and lists of lines to a search in which
 * the latest percentage counts. The splitter is fed chunk by chunk, as reads from a process would
 * deliver them, and both the finished lines and the unfinished rest are compared. Rows in the data
 * functions supply the cases, so a new case needs no new code.
 */
#include "ProgressParser.h"

#include <QTest>

class TestProgressParser : public QObject
{
    Q_OBJECT

private slots:
    void parsePercent_data();
    void parsePercent();
    void lastPercentWins();
    void splitter_data();
    void splitter();
};

void TestProgressParser::parsePercent_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected"); // -1: no percentage

    // Lines as genisoimage writes them.
    const QByteArray finish = " done, estimate finish Mon Dec 14 07:28:13 2026";
    QTest::newRow("below one") << "  0.52%" + finish << 0;
    QTest::newRow("one digit") << "  9.52%" + finish << 9;
    QTest::newRow("one exactly") << "  1.00%" + finish << 1;
    QTest::newRow("two digits") << " 19.52%" + finish << 19;
    QTest::newRow("repeated digit") << " 11.11%" + finish << 11;
    QTest::newRow("digit order") << " 21.12%" + finish << 21;
    // Rounding would give 100 here, before the line that really says 100.00%.
    QTest::newRow("cut, not rounded") << " 99.99%" + finish << 99;
    QTest::newRow("hundred") << "100.00%" + finish << 100;
    QTest::newRow("captured") << " 40.42%" + finish << 40;

    QTest::newRow("total") << QByteArray("Total translation table size: 0") << -1;
    QTest::newRow("extents") << QByteArray("12392 extents written (24 MB)") << -1;
    QTest::newRow("brk") << QByteArray("Max brk space used 0") << -1;
    QTest::newRow("warning")
        << QByteArray("genisoimage: Permission denied. File a is not readable - ignoring") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("tail of a line") << ".52%" + finish << -1;
    QTest::newRow("head of a line") << QByteArray(" 19.5") << -1;
    QTest::newRow("letters for digits") << QByteArray(" 1a.bc% done") << -1;
    QTest::newRow("one decimal") << QByteArray(" 19.5% done") << -1;
    QTest::newRow("no done") << QByteArray(" 19.52% finished") << -1;
    QTest::newRow("over a hundred") << QByteArray("101.00% done") << -1;
    QTest::newRow("four digits") << QByteArray("1000.00% done") << -1;
    QTest::newRow("sign") << QByteArray(" -1.00% done") << -1;
    // The length 13 keeps the bytes behind the zero. Without it the literal would end after " 19",
    // and the row would only test a cut line again.
    QTest::newRow("zero byte") << QByteArray(" 19\0.52% done", 13) << -1;
}

void TestProgressParser::parsePercent()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);

    // The leading :: reaches the free function under test; the bare name would find this member
    // function, which takes no argument. An empty result becomes -1, which is no valid percentage.
    QCOMPARE(::parsePercent(line).value_or(-1), expected);
}

void TestProgressParser::lastPercentWins()
{
    // 39.04 wins over the earlier 19.52, and the line behind it, which holds no percentage, does
    // not reset the result.
    QCOMPARE(lastPercent({" 19.52% done, x", " 39.04% done, x", "Total directory bytes: 2048"}),
             std::optional<int>(39));
    QCOMPARE(lastPercent({"Total directory bytes: 2048"}), std::nullopt);
}

void TestProgressParser::splitter_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("pending");

    QTest::newRow("line split across reads")
        << QByteArrayList{" 19.5", "2% done\n"} << QByteArrayList{" 19.52% done"} << QByteArray();
    QTest::newRow("two lines in one read")
        << QByteArrayList{"a\nb\n"} << QByteArrayList{"a", "b"} << QByteArray();
    QTest::newRow("complete line and a head")
        << QByteArrayList{"a\n 39.0", "4% done\n"} << QByteArrayList{"a", " 39.04% done"}
        << QByteArray();
    // A carriage return ends a line just as a newline does, so progress that overwrites itself on
    // a terminal still arrives line by line.
    QTest::newRow("carriage returns only")
        << QByteArrayList{" 1.00% done\r 2.00% done\r"}
        << QByteArrayList{" 1.00% done", " 2.00% done"} << QByteArray();
    QTest::newRow("no line break")
        << QByteArrayList{"abc", "def"} << QByteArrayList{} << QByteArray("abcdef");
    QTest::newRow("zero byte is kept") << QByteArrayList{QByteArray("a\0b\nc", 5)}
                                       << QByteArrayList{QByteArray("a\0b", 3)} << QByteArray("c");
    // Two breaks in a row give two empty lines; they are not merged or dropped.
    QTest::newRow("empty lines") << QByteArrayList{"\n\n"} << QByteArrayList{"", ""}
                                 << QByteArray();
}

void TestProgressParser::splitter()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, pending);

    LineSplitter splitter;
    QByteArrayList seen;
    for (const QByteArray& chunk : std::as_const(chunks))
        seen += splitter.append(chunk);
    QCOMPARE(seen, lines);
    QCOMPARE(splitter.takePending(), pending);
    // Taking the rest also clears it, so a second call finds nothing.
    QCOMPARE(splitter.takePending(), QByteArray());
}

QTEST_APPLESS_MAIN(TestProgressParser)
#include "tst_progressparser.moc"
