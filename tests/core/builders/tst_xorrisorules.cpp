/*
 * Tests how the rules of a xorriso version are chosen, what those rules do to a final slash in a
 * link target, and how a version is read from a program's output. The table tests take their rows
 * from the _data slot of the same name, so the column names and types set there have to match the
 * QFETCH calls. The last test joins the parts: it runs the installed xorriso, parses what it
 * prints and compares the result with the version this build embeds.
 */
#include "builders/xorriso/XorrisoRules.h"
#include "support/RecordedLinkTarget.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Lets a BuilderVersion be a column of a test table, to be stored by the _data slots and fetched
// by QFETCH.
Q_DECLARE_METATYPE(BuilderVersion)

namespace QTest {
// QCOMPARE calls this to print both versions when they differ. QTest frees the returned text
// itself, so it has to be a copy of its own, as qstrdup makes.
template <> char* toString(const BuilderVersion& version)
{
    return qstrdup(qPrintable(version.toString()));
}
} // namespace QTest

class TestXorrisoRules : public QObject
{
    Q_OBJECT

private slots:
    void rulesOfEachVersion_data();
    void rulesOfEachVersion();
    void linkTargetOfEachVersion_data();
    void linkTargetOfEachVersion();
    void versionLine_data();
    void versionLine();
    void embeddedVersionIsTheBuilders();
};

// Each measured version has its own rules; any other version gets those of the newest
// measured one not newer than it, an older one those of the oldest.
void TestXorrisoRules::rulesOfEachVersion_data()
{
    QTest::addColumn<BuilderVersion>("version");
    QTest::addColumn<BuilderVersion>("measured");
    QTest::addColumn<bool>("keepsFinalLinkSlash");
    QTest::addColumn<bool>("keepsRockRidgeDatesWhole");

    QTest::newRow("1.5.4, Debian 12")
        << BuilderVersion{1, 5, 4} << BuilderVersion{1, 5, 4} << false << false;
    QTest::newRow("1.5.6, Debian 13")
        << BuilderVersion{1, 5, 6} << BuilderVersion{1, 5, 6} << false << false;
    QTest::newRow("1.5.8, testing")
        << BuilderVersion{1, 5, 8} << BuilderVersion{1, 5, 8} << true << true;
    // The lower neighbour wins: 1.5.7 gets the rules of 1.5.6 and so drops the slash, though 1.5.8
    // is just as near.
    QTest::newRow("1.5.7, between two")
        << BuilderVersion{1, 5, 7} << BuilderVersion{1, 5, 6} << false << false;
    // The parts compare as numbers. Compared as text, "1.5.10" would sort before "1.5.4" and get
    // the rules of the oldest version.
    QTest::newRow("1.5.10, newer than all")
        << BuilderVersion{1, 5, 10} << BuilderVersion{1, 5, 8} << true << true;
    QTest::newRow("2.0.0") << BuilderVersion{2, 0, 0} << BuilderVersion{1, 5, 8} << true << true;
    QTest::newRow("1.4.6, older than all")
        << BuilderVersion{1, 4, 6} << BuilderVersion{1, 5, 4} << false << false;
    // A default-made version, such as a failed parse might leave, sorts below the measured ones
    // and gets the oldest rules.
    QTest::newRow("none") << BuilderVersion{} << BuilderVersion{1, 5, 4} << false << false;
}

void TestXorrisoRules::rulesOfEachVersion()
{
    QFETCH(BuilderVersion, version);
    QFETCH(BuilderVersion, measured);
    QFETCH(bool, keepsFinalLinkSlash);
    QFETCH(bool, keepsRockRidgeDatesWhole);

    const XorrisoRules rules = xorrisoRulesFor(version);
    // The flags alone would not do: 1.5.4 and 1.5.6 agree in both, and only the version stored in
    // the rules tells which set was chosen.
    QCOMPARE(rules.version, measured);
    QCOMPARE(rules.finalLinkSlash == FinalLinkSlash::Kept, keepsFinalLinkSlash);
    QCOMPARE(rules.keepsRockRidgeDatesWhole, keepsRockRidgeDatesWhole);
}

// A link target as each version records it (tests/data/xorriso-sweep, the link:shape cases).
void TestXorrisoRules::linkTargetOfEachVersion_data()
{
    QTest::addColumn<BuilderVersion>("version");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QByteArray>("recorded");

    const struct
    {
        QByteArray onDisk;
        // What versions before 1.5.8 record. One final slash goes ("a/b/" becomes "a/b"), but a
        // target ending in two slashes and the bare "/" stay as they are.
        QByteArray before158;
    } shapes[] = {{"a/", "a"},      {"a/b/", "a/b"}, {"./", "."},  {"../", ".."},
                  {"/a/", "/a"},    {"a//", "a//"},  {"//", "//"}, {"/", "/"},
                  {"a//b", "a//b"}, {".", "."},      {"a", "a"}};
    for (const BuilderVersion version :
         {BuilderVersion{1, 5, 4}, BuilderVersion{1, 5, 6}, BuilderVersion{1, 5, 8}}) {
        for (const auto& shape : shapes) {
            // The version leads the row's name because the same shapes come round for each
            // version, and the names would repeat without it.
            QTest::addRow("%s %s", qPrintable(version.toString()), shape.onDisk.constData())
                << version << shape.onDisk
                << (version >= BuilderVersion{1, 5, 8} ? shape.onDisk : shape.before158);
        }
    }
}

void TestXorrisoRules::linkTargetOfEachVersion()
{
    QFETCH(BuilderVersion, version);
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, recorded);

    QCOMPARE(recordedLinkTarget(onDisk, xorrisoRulesFor(version).finalLinkSlash).toByteArray(),
             recorded);
}

void TestXorrisoRules::versionLine_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<bool>("found");
    QTest::addColumn<BuilderVersion>("version");

    QTest::newRow("xorriso 1.5.4")
        << QByteArray("xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.\n\n"
                      "xorriso 1.5.4\nISO 9660 Rock Ridge filesystem manipulator and CD/DVD/BD "
                      "burn program\n")
        << QByteArray("xorriso") << true << BuilderVersion{1, 5, 4};
    // The patch suffix is passed over: "1.5.8.pl02" is read as 1.5.8.
    QTest::newRow("xorriso 1.5.8.pl02")
        << QByteArray("xorriso 1.5.8.pl02 : RockRidge filesystem manipulator, libburnia "
                      "project.\n")
        << QByteArray("xorriso") << true << BuilderVersion{1, 5, 8};
    QTest::newRow("genisoimage") << QByteArray("genisoimage 1.1.11 (Linux)\n")
                                 << QByteArray("genisoimage") << true << BuilderVersion{1, 1, 11};
    // A version needs three parts; "1.5" gives no version rather than 1.5.0.
    QTest::newRow("two parts only") << QByteArray("xorriso 1.5 : RockRidge\n")
                                    << QByteArray("xorriso") << false << BuilderVersion{};
    QTest::newRow("another program") << QByteArray("genisoimage 1.1.11 (Linux)\n")
                                     << QByteArray("xorriso") << false << BuilderVersion{};
    QTest::newRow("no number") << QByteArray("xorriso : FAILURE : Not a known command\n")
                               << QByteArray("xorriso") << false << BuilderVersion{};
}

void TestXorrisoRules::versionLine()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, program);
    QFETCH(bool, found);
    QFETCH(BuilderVersion, version);

    const std::optional<BuilderVersion> parsed = parseBuilderVersion(output, program);
    QCOMPARE(parsed.has_value(), found);
    // When a version was expected, the QCOMPARE above has already left the test if none was
    // parsed, so the optional holds a value here.
    if (found)
        QCOMPARE(*parsed, version);
}

// The configure step read the version of the xorriso it embedded: the system's, unless it was
// replaced since.
void TestXorrisoRules::embeddedVersionIsTheBuilders()
{
    if (embeddedXorrisoVersion() == BuilderVersion{})
        QSKIP("this build does not embed xorriso");
    const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    if (xorriso.isEmpty())
        QSKIP("xorriso is not installed");
    QProcess process;
    // Both output streams are read as one, so it does not matter on which of them the version line
    // is printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(xorriso, {QStringLiteral("-version")});
    QVERIFY(process.waitForFinished(30'000));
    const std::optional<BuilderVersion> installed =
        parseBuilderVersion(process.readAll(), "xorriso");
    // Stops the test before the optional is dereferenced below.
    QVERIFY(installed);
    QCOMPARE(embeddedXorrisoVersion(), *installed);
    QCOMPARE(embeddedXorrisoRules().version, xorrisoRulesFor(*installed).version);
}

// The tests need an event loop for no window, so a plain core application is enough and no display
// has to be present.
QTEST_GUILESS_MAIN(TestXorrisoRules)
#include "tst_xorrisorules.moc"
