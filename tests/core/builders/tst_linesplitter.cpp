/*
 * Checks that LineSplitter cuts bytes into lines the same way wherever the reads happen to break.
 * Qt Test runs each test slot once per row of the function with the same name plus _data, so a new
 * case needs only a new row. One table drives the incremental path, append followed by
 * takePending, and the other drives the one-shot split.
 */
#include "builders/LineSplitter.h"

#include <QTest>

class TestLineSplitter : public QObject
{
    Q_OBJECT

private slots:
    void chunks_data();
    void chunks();
    void wholeText_data();
    void wholeText();
};

void TestLineSplitter::chunks_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("pending");

    QTest::newRow("line split across reads")
        << QByteArrayList{" 19.5", "2% done\n"} << QByteArrayList{" 19.52% done"} << QByteArray();
    QTest::newRow("two lines in one read")
        << QByteArrayList{"a\nb\n"} << QByteArrayList{"a", "b"} << QByteArray();
    // The head " 39.0" must stay out of the first result and come back joined to "4% done" after
    // the second chunk.
    QTest::newRow("complete line and a head")
        << QByteArrayList{"a\n 39.0", "4% done\n"} << QByteArrayList{"a", " 39.04% done"}
        << QByteArray();
    QTest::newRow("carriage returns only")
        << QByteArrayList{" 1.00% done\r 2.00% done\r"}
        << QByteArrayList{" 1.00% done", " 2.00% done"} << QByteArray();
    QTest::newRow("no line break")
        << QByteArrayList{"abc", "def"} << QByteArrayList{} << QByteArray("abcdef");
    // The explicit lengths matter: built from a bare literal, the QByteArray would stop at the
    // zero byte and hold just "a".
    QTest::newRow("zero byte is kept") << QByteArrayList{QByteArray("a\0b\nc", 5)}
                                       << QByteArrayList{QByteArray("a\0b", 3)} << QByteArray("c");
    QTest::newRow("empty lines") << QByteArrayList{"\n\n"} << QByteArrayList{"", ""}
                                 << QByteArray();
}

void TestLineSplitter::chunks()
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
    // Taking the pending bytes must also clear them, so a second call yields nothing.
    QCOMPARE(splitter.takePending(), QByteArray());
}

void TestLineSplitter::wholeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("empty") << QByteArray() << QByteArrayList{};
    QTest::newRow("ended") << QByteArray("a\nb\n") << QByteArrayList{"a", "b"};
    // Unlike append, split returns the unterminated tail as a line.
    QTest::newRow("unfinished last line") << QByteArray("a\nb") << QByteArrayList{"a", "b"};
    // CR and LF each end a line, so the pair leaves an empty one between them.
    QTest::newRow("CR LF gives an empty line")
        << QByteArray("a\r\nb") << QByteArrayList{"a", "", "b"};
}

void TestLineSplitter::wholeText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, lines);

    QCOMPARE(LineSplitter::split(text), lines);
}

QTEST_APPLESS_MAIN(TestLineSplitter)
#include "tst_linesplitter.moc"
