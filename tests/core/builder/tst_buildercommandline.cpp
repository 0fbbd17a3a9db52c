#include "builder/BuilderCommandLine.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command line shown to the user is only worth showing if a shell, given it, runs the
// builder with the very bytes Tavrenix passed: each case goes through bash to a stand-in
// builder that writes back its arguments and where it found its libraries.
class TestBuilderCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shellRunsTheSameCommand_data();
    void shellRunsTheSameCommand();
    void wordsNeedNoQuotesWhenPlain();
    void unseenBytesAreWrittenOut_data();
    void unseenBytesAreWrittenOut();

private:
    QTemporaryDir m_payload;
};

void TestBuilderCommandLine::initTestCase()
{
    QVERIFY(m_payload.isValid());
    // Each argument on a line of its own, in hex, so that any byte comes back as it came.
    const QString builder = m_payload.filePath("mkisofs");
    TestSupport::writeFile(builder, "#!/bin/bash\n"
                                    "printf '%s\\n' \"$LD_LIBRARY_PATH\"\n"
                                    "for argument; do printf '%s' \"$argument\" | od -An -tx1 "
                                    "| tr -d ' \\n'; echo; done\n");
    QVERIFY(QFile::setPermissions(builder, QFile::ReadOwner | QFile::ExeOwner));
}

void TestBuilderCommandLine::shellRunsTheSameCommand_data()
{
    QTest::addColumn<QByteArrayList>("arguments");

    QTest::newRow("plain options") << QByteArrayList{"-J", "-joliet-long", "-jcharset", "UTF-8"};
    QTest::newRow("spaces and shell characters")
        << QByteArrayList{"-V", "Image ISO", "-o", "/out/a $HOME `id` *.iso", "/in/x;y&z|w/"};
    QTest::newRow("quotes and backslashes")
        << QByteArrayList{"it's", "\"double\"", "back\\slash", "'", "''"};
    QTest::newRow("empty argument") << QByteArrayList{"-V", "", "-o", "/out/a.iso"};
    QTest::newRow("UTF-8 names") << QByteArrayList{"/été privé/", "-V", "Données"};
    QTest::newRow("line break and tab in a name")
        << QByteArrayList{"/in/two\nlines/", "/in/tab\there", "/in/cr\r"};
    QTest::newRow("label in a legacy charset")
        << QByteArrayList{"-V", "caf\xe9", "-o", "/out/caf\xe9 'x'.iso"};
}

void TestBuilderCommandLine::shellRunsTheSameCommand()
{
    QFETCH(QByteArrayList, arguments);

    const BuilderCommandLine commandLine{m_payload.filePath("mkisofs"), arguments,
                                         m_payload.path()};
    const QString text = commandLine.shellText("\"$TAVRENIX_PAYLOAD\"");
    QVERIFY2(!text.contains(m_payload.path()), qPrintable(text));
    QVERIFY2(text.startsWith("LD_LIBRARY_PATH=\"$TAVRENIX_PAYLOAD\" \"$TAVRENIX_PAYLOAD\"/mkisofs"),
             qPrintable(text));

    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAVRENIX_PAYLOAD", m_payload.path());
    shell.setProcessEnvironment(environment);
    shell.start("bash", {"-c", text});
    QVERIFY(shell.waitForFinished(30'000));
    QCOMPARE(shell.exitCode(), 0);
    QByteArrayList lines = shell.readAllStandardOutput().split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.takeFirst(), QFile::encodeName(m_payload.path()));
    QByteArrayList received;
    for (const QByteArray& line : lines)
        received.append(QByteArray::fromHex(line));
    QCOMPARE(received, arguments);
}

void TestBuilderCommandLine::wordsNeedNoQuotesWhenPlain()
{
    // What the user reads most: options and ordinary paths, without quotes around them.
    QCOMPARE(shellWord("-joliet-long"), "-joliet-long");
    QCOMPARE(shellWord("/home/anne/iso/backup-2026.iso"), "/home/anne/iso/backup-2026.iso");
    QCOMPARE(shellWord("Image ISO"), "'Image ISO'");
}

void TestBuilderCommandLine::unseenBytesAreWrittenOut_data()
{
    // A shell reads these bytes back the same whether they are escaped or not, so only the text
    // itself shows what the console's reader is given: DEL prints as nothing, and a backslash
    // that is not doubled would start an escape of its own beside the escaped bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("word");

    QTest::newRow("DEL in a name") << QByteArray("a\x7f"
                                                 "b")
                                   << "$'a\\x7fb'";
    QTest::newRow("DEL in UTF-8 text")
        << QByteArray("\xc3\xa9t\xc3\xa9\x7f") << "$'\\xc3\\xa9t\\xc3\\xa9\\x7f'";
    QTest::newRow("backslash before a byte not valid as text")
        << QByteArray("caf\\\xe9") << "$'caf\\\\\\xe9'";
    QTest::newRow("backslash after a byte not valid as text")
        << QByteArray("\xff\\x41") << "$'\\xff\\\\x41'";
}

void TestBuilderCommandLine::unseenBytesAreWrittenOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, word);
    QCOMPARE(shellWord(bytes), word);
}

QTEST_GUILESS_MAIN(TestBuilderCommandLine)
#include "tst_buildercommandline.moc"
