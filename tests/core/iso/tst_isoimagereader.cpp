#include "IsoFixture.h"
#include "builders/BuilderVersion.h"
#include "common/TestSupport.h"
#include "iso/ImageVerifier.h"
#include "iso/IsoImageReader.h"
#include "support/RecordedLinkTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <unistd.h>

using IsoFixture::ExpectedEntry;
using IsoFixture::NameSet;
using Reader = IsoImageReader;

namespace {

constexpr qint64 SectorSize = 2048;

char kindLetter(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Folder:
        return 'd';
    case EntryKind::Symlink:
        return 'l';
    case EntryKind::Fifo:
        return 'f'; // as isoinfo writes it
    case EntryKind::Socket:
        return 's';
    case EntryKind::CharDevice:
        return 'c';
    case EntryKind::BlockDevice:
        return 'b';
    default:
        return '-';
    }
}

// isoinfo -J writes each Joliet character that Latin-1 lacks as '_'.
QString asIsoinfoJoliet(const QString& name)
{
    QString mapped = name;
    for (QChar& c : mapped)
        if (c.unicode() > 0xFF)
            c = QLatin1Char('_');
    return mapped;
}

// The reader's listing in the shape of IsoFixture::isoinfoListing().
QStringList readerListing(Reader& reader, Reader::Tree tree, QString* error)
{
    QStringList lines;
    const bool joliet = tree == Reader::Tree::Joliet;
    *error = reader.walk(
        tree, Reader::Layout::AsRecorded, [&](const QByteArray& path, const Reader::Listing& l) {
            const QString folder =
                joliet ? asIsoinfoJoliet(QString::fromUtf8(path)) : QString::fromLatin1(path);
            for (const Reader::Entry& entry : l.entries) {
                const QString name = joliet ? asIsoinfoJoliet(Reader::jolietName(l.name(entry)))
                                            : QString::fromLatin1(l.name(entry));
                const char kind = joliet
                                      ? (entry.flags & Reader::Entry::DirectoryRecord ? 'd' : '-')
                                      : kindLetter(entry.kind);
                QString line = QStringLiteral("%1|%2|%3|%4|%5")
                                   .arg(folder, name, QString(QLatin1Char(kind)))
                                   .arg(l.dataSize(entry))
                                   .arg(entry.block);
                if (entry.kind == EntryKind::Symlink)
                    line += QLatin1Char('|') + QString::fromLatin1(l.linkTarget(entry));
                lines.append(line);
            }
            return true;
        });
    lines.sort();
    return lines;
}

// "path|kind|size|target" for each entry of the resolved primary tree, or of the fixture.
QStringList resolvedTree(Reader& reader, QString* error)
{
    QStringList lines;
    *error = reader.walk(
        Reader::Tree::Primary, Reader::Layout::Resolved,
        [&](const QByteArray& path, const Reader::Listing& l) {
            for (const Reader::Entry& entry : l.entries) {
                const QByteArray name = l.name(entry).toByteArray();
                const qint64 size = entry.kind == EntryKind::RegularFile ? l.dataSize(entry) : 0;
                lines.append(
                    QStringLiteral("%1|%2|%3|%4")
                        .arg(QString::fromLatin1(path.isEmpty() ? name : path + '/' + name),
                             QString(QLatin1Char(kindLetter(entry.kind))), QString::number(size),
                             QString::fromLatin1(l.linkTarget(entry))));
            }
            return true;
        });
    lines.sort();
    return lines;
}

QStringList expectedTree(const QList<ExpectedEntry>& entries)
{
    QStringList lines;
    for (const ExpectedEntry& entry : entries) {
        const QByteArray target =
            recordedLinkTarget(entry.target, FinalLinkSlash::Dropped).toByteArray();
        lines.append(QStringLiteral("%1|%2|%3|%4")
                         .arg(QString::fromLatin1(entry.path),
                              QString(QLatin1Char(kindLetter(entry.kind))),
                              QString::number(entry.size), QString::fromLatin1(target)));
    }
    lines.sort();
    return lines;
}

// Walks every tree in every layout and verifies against the folder: whatever the image holds,
// this must end with errors or differences, never with a crash. Returns whether all was clean.
bool readEverything(const QString& imagePath, const QString& folder)
{
    Reader reader;
    bool clean = reader.open(imagePath);
    if (clean) {
        for (const auto tree : {Reader::Tree::Primary, Reader::Tree::Joliet})
            for (const auto layout : {Reader::Layout::Resolved, Reader::Layout::AsRecorded})
                clean &= reader
                             .walk(tree, layout,
                                   [](const QByteArray&, const Reader::Listing& l) {
                                       for (const Reader::Entry& entry : l.entries) {
                                           l.linkTarget(entry);
                                           l.dataSize(entry);
                                       }
                                       return true;
                                   })
                             .isEmpty();
    }
    ImageVerifier::Options options;
    options.jolietNameOf = [](QByteArrayView name, bool) {
        return IsoFixture::jolietNameOf(name);
    };
    return verifyImage(imagePath, folder, options).ok && clean;
}

// xorriso with the options that make it store a file of 4 GiB or more in several extents.
bool buildWithXorriso(const QString& folder, const QString& image)
{
    const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    if (xorriso.isEmpty()) {
        qWarning("xorriso is not installed");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(xorriso, {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-J"),
                            QStringLiteral("-joliet-long"), QStringLiteral("-input-charset"),
                            QStringLiteral("UTF-8"), QStringLiteral("-l"), QStringLiteral("-r"),
                            QStringLiteral("-iso-level"), QStringLiteral("3"), QStringLiteral("-V"),
                            QStringLiteral("T"), QStringLiteral("-o"), image, folder});
    if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("xorriso failed: %s", process.readAll().constData());
        return false;
    }
    return true;
}

// With TAVRENIX_FUZZ_CORPUS set to a folder, the images the tests make and damage are kept
// there as inputs of the fuzz target (tests/fuzz): from the first volume descriptor on, the
// builder's padding of zeros cut.
void keepForFuzzing(const QString& name, const QByteArray& image)
{
    const QString corpus = qEnvironmentVariable("TAVRENIX_FUZZ_CORPUS");
    if (corpus.isEmpty())
        return;
    QByteArray input = image.mid(16 * SectorSize);
    const qsizetype used = input.size() - qsizetype(std::find_if(input.crbegin(), input.crend(),
                                                                 [](char c) { return c != '\0'; }) -
                                                    input.crbegin());
    input.truncate((used + SectorSize - 1) / SectorSize * SectorSize);
    // The reader skips the text of the extensions' reference entry (ER): the kept inputs carry
    // dashes in place of the builder's words on where that text comes from.
    if (const qsizetype id = input.indexOf("RRIP_1991A"); id >= 8 && input.at(id - 8) == 'E') {
        const qsizetype source = id + 10 + uchar(input.at(id - 3));
        const qsizetype sourceLength = uchar(input.at(id - 2));
        if (source + sourceLength <= input.size())
            input.replace(source, sourceLength, QByteArray(sourceLength, '-'));
    }
    QString fileName = name.toLower();
    for (QChar& c : fileName)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    TestSupport::writeFile(corpus + QLatin1Char('/') + fileName, input);
}

struct Fixture
{
    QString folder;
    QString image;
    QList<ExpectedEntry> entries;
};

// A link the test makes, what Linux (and xorriso) read from the image genisoimage makes of it,
// and what isoinfo -R prints where it reads otherwise.
struct LinkCase
{
    const char* row;
    QByteArray name;
    QByteArray onDisk;
    QByteArray read;
    QByteArray isoinfoRead;
    // An SL entry ends after a whole part, where xorriso 1.5.8 as a reader loses the '/'.
    bool entryEndsAfterWholePart = false;
};

QList<LinkCase> linkCases()
{
    const QByteArray parts = QByteArrayList(30, "abcdefghi").join('/');
    return {
        {"double slash", "double", "d//f", "d//f", "d//f"},
        {"absolute", "absolute", "/abs", "/abs", "/abs"},
        {"parent", "parent", "../x", "../x", "../x"},
        {"current", "current", "./y", "./y", "./y"},
        {"current inside", "inside", "a/./b", "a/./b", "a/./b"},
        {"parent and current last", "last", "a/../.", "a/../.", "a/../."},
        {"dots as a name", "dots", "...", "...", "..."},
        {"current alone", "dot", ".", ".", "."},
        {"root alone", "root", "/", "/", ""},
        {"two roots", "roots", "//", "//", "/"},
        {"current and slash", "here", "./", ".", "."},
        {"three leading slashes", "leading", "///x", "///x", "///x"},
        // The builder's rule for a final '/', as measured: one '/' after a name goes, a run of
        // them stays whole (isoinfo prints one '/' less of a run).
        {"final slash dropped", "paris", "Paris/", "Paris", "Paris"},
        {"a/", "name", "a/", "a", "a"},
        {"a/b/", "path", "a/b/", "a/b", "a/b"},
        {"final double slash kept", "kept", "a//", "a//", "a/"},
        {"Lyon//", "lyon", "Lyon//", "Lyon//", "Lyon/"},
        {"a///", "three", "a///", "a///", "a//"},
        {"inner double slash", "inner", "/a//b/", "/a//b", "/a//b"},
        // Over 255 bytes, a part continues in the next entry, in a continuation area.
        {"300 bytes in one part", "onepart", QByteArray(300, 'X'), QByteArray(300, 'X'),
         QByteArray(300, 'X')},
        {"part continued across entries", "across",
         QByteArray(150, 'Y') + '/' + QByteArray(150, 'Z'),
         QByteArray(150, 'Y') + '/' + QByteArray(150, 'Z'),
         QByteArray(150, 'Y') + '/' + QByteArray(150, 'Z')},
        // An entry ends after a whole part: the separator comes from the entry's flag.
        {"299 bytes in 30 parts", "parts", parts, parts, parts, true},
    };
}

} // namespace

class TestIsoImageReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listingMatchesIsoinfo_data();
    void listingMatchesIsoinfo();
    void resolvedTrees_data();
    void resolvedTrees();
    void linkTargets_data();
    void linkTargets();
    void linksVerify();
    void brokenLinkRecord();
    void fileInSeveralExtents_data();
    void fileInSeveralExtents();
    void damagedImages_data();
    void damagedImages();
    void mutatedImagesNeverCrash();

private:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    void addFixtureRows();

    QTemporaryDir m_dir;
    QMap<QString, Fixture> m_fixtures;
    Reader::Listing m_links;
    QMap<QByteArray, QByteArray> m_isoinfoTargets;
    QMap<QByteArray, QByteArray> m_xorrisoTargets;
    BuilderVersion m_xorrisoReader;
};

void TestIsoImageReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const auto& [name, names, charset] :
         {std::tuple{QStringLiteral("utf-8"), NameSet::Utf8, QStringLiteral("UTF-8")},
          std::tuple{QStringLiteral("latin-1"), NameSet::Latin1, QStringLiteral("iso8859-1")}}) {
        Fixture fixture;
        fixture.folder = path(name);
        fixture.image = path(name + QStringLiteral(".iso"));
        QVERIFY(QDir().mkpath(fixture.folder));
        fixture.entries = IsoFixture::makeAwkwardFolder(QFile::encodeName(fixture.folder), names);
        QVERIFY(IsoFixture::buildImage(fixture.folder, fixture.image, charset));
        m_fixtures.insert(name, fixture);
    }

    // Without its large file, the awkward folder makes an image small enough to damage many
    // times and to keep as a fuzzing input.
    Fixture small;
    small.folder = path(QStringLiteral("small"));
    small.image = path(QStringLiteral("small.iso"));
    QVERIFY(QDir().mkpath(small.folder));
    small.entries = IsoFixture::makeAwkwardFolder(QFile::encodeName(small.folder));
    QVERIFY(QFile::remove(small.folder + QStringLiteral("/chunks.bin")));
    small.entries.removeIf([](const ExpectedEntry& entry) { return entry.path == "chunks.bin"; });
    QVERIFY(IsoFixture::buildImage(small.folder, small.image));
    keepForFuzzing(QStringLiteral("seed awkward"), TestSupport::readFile(small.image));
    m_fixtures.insert(QStringLiteral("small"), small);

    // One image holds every link of the table.
    const QString links = path(QStringLiteral("links"));
    QVERIFY(QDir().mkpath(links + QStringLiteral("/d")));
    TestSupport::writeFile(links + QStringLiteral("/d/f"), "x\n");
    for (const LinkCase& link : linkCases())
        QVERIFY(::symlink(link.onDisk.constData(), QFile::encodeName(links + '/' + link.name)) ==
                0);
    const QString image = path(QStringLiteral("links.iso"));
    QVERIFY(IsoFixture::buildImage(links, image));
    keepForFuzzing(QStringLiteral("seed links"), TestSupport::readFile(image));
    Reader reader;
    QVERIFY2(reader.open(image), qPrintable(reader.error()));
    m_links = reader.list(reader.root(Reader::Tree::Primary), Reader::Tree::Primary);
    QVERIFY2(m_links.ok(), qPrintable(m_links.error));
    m_links.sortByName();
    for (const QString& line : IsoFixture::isoinfoListing(image, false)) {
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.at(2) == QStringLiteral("l"))
            m_isoinfoTargets.insert(fields.at(1).toLatin1(), fields.value(5).toLatin1());
    }
    // xorriso, a second reader, keeps every '/' of a target: lines "... '/name' -> 'target'".
    QProcess xorriso;
    xorriso.start(QStandardPaths::findExecutable(QStringLiteral("xorriso")),
                  {QStringLiteral("-indev"), image, QStringLiteral("-find"), QStringLiteral("/"),
                   QStringLiteral("-type"), QStringLiteral("l"), QStringLiteral("-exec"),
                   QStringLiteral("lsdl")});
    QVERIFY(xorriso.waitForFinished(60'000));
    QCOMPARE(xorriso.exitCode(), 0);
    const QByteArray listing = xorriso.readAllStandardOutput();
    xorriso.setProcessChannelMode(QProcess::MergedChannels);
    xorriso.start(xorriso.program(), {QStringLiteral("-version")});
    QVERIFY(xorriso.waitForFinished(30'000));
    m_xorrisoReader = parseBuilderVersion(xorriso.readAll(), "xorriso").value_or(BuilderVersion{});
    for (const QByteArray& line : listing.split('\n')) {
        const qsizetype arrow = line.indexOf("' -> '");
        const qsizetype nameStart = line.lastIndexOf(" '/", arrow);
        if (arrow > 0 && nameStart > 0 && line.endsWith('\''))
            m_xorrisoTargets.insert(line.mid(nameStart + 3, arrow - nameStart - 3),
                                    line.mid(arrow + 6).chopped(1));
    }
}

void TestIsoImageReader::cleanupTestCase()
{
    IsoFixture::removeTree(QFile::encodeName(m_dir.path()));
}

void TestIsoImageReader::addFixtureRows()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Reader::Tree>("tree");
    for (const QString& fixture : {QStringLiteral("utf-8"), QStringLiteral("latin-1")}) {
        QTest::addRow("%s rock ridge", qPrintable(fixture)) << fixture << Reader::Tree::Primary;
        QTest::addRow("%s joliet", qPrintable(fixture)) << fixture << Reader::Tree::Joliet;
    }
}

void TestIsoImageReader::listingMatchesIsoinfo_data()
{
    addFixtureRows();
}

// The records as written, folder by folder, with isoinfo's view of the same image: names,
// kinds, sizes, extents and link targets, the builder's "rr_moved" included.
void TestIsoImageReader::listingMatchesIsoinfo()
{
    QFETCH(QString, fixture);
    QFETCH(Reader::Tree, tree);
    const QString image = m_fixtures[fixture].image;
    Reader reader;
    QVERIFY2(reader.open(image), qPrintable(reader.error()));
    QString error;
    const QStringList expected = IsoFixture::isoinfoListing(image, tree == Reader::Tree::Joliet);
    const QStringList listed = readerListing(reader, tree, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(expected.size() > 20);
    QCOMPARE(listed, expected);
}

void TestIsoImageReader::resolvedTrees_data()
{
    addFixtureRows();
}

// Resolved, the primary tree is the folder as it was made: deep folders at their place, no
// "rr_moved", every kind and link target. The Joliet tree holds the same entries under their
// Joliet names, folders as folders and everything else as files, empty unless regular.
void TestIsoImageReader::resolvedTrees()
{
    QFETCH(QString, fixture);
    QFETCH(Reader::Tree, tree);
    const Fixture& made = m_fixtures[fixture];
    Reader reader;
    QVERIFY2(reader.open(made.image), qPrintable(reader.error()));
    QVERIFY(reader.volume().hasRockRidge);
    QVERIFY(reader.volume().hasJoliet);
    QCOMPARE(reader.volume().recordedSize, QFileInfo(made.image).size());

    QString error;
    if (tree == Reader::Tree::Primary) {
        const QStringList listed = resolvedTree(reader, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(listed, expectedTree(made.entries));
        return;
    }

    const NameSet names = fixture == QStringLiteral("latin-1") ? NameSet::Latin1 : NameSet::Utf8;
    QStringList expected;
    for (const ExpectedEntry& entry : made.entries) {
        QStringList parts;
        for (const QByteArray& part : entry.path.split('/'))
            parts.append(IsoFixture::jolietNameOf(part, names));
        const bool folder = entry.kind == EntryKind::Folder;
        expected.append(QStringLiteral("%1|%2|%3")
                            .arg(parts.join(QLatin1Char('/')),
                                 folder ? QStringLiteral("d") : QStringLiteral("-"),
                                 QString::number(entry.size)));
    }
    expected.sort();
    QStringList listed;
    error = reader.walk(
        Reader::Tree::Joliet, Reader::Layout::Resolved,
        [&](const QByteArray& path, const Reader::Listing& l) {
            for (const Reader::Entry& entry : l.entries) {
                const QString name = Reader::jolietName(l.name(entry));
                const bool folder = entry.flags & Reader::Entry::DirectoryRecord;
                listed.append(QStringLiteral("%1|%2|%3")
                                  .arg(path.isEmpty()
                                           ? name
                                           : QString::fromUtf8(path) + QLatin1Char('/') + name,
                                       folder ? QStringLiteral("d") : QStringLiteral("-"),
                                       QString::number(folder ? 0 : l.dataSize(entry))));
            }
            return true;
        });
    listed.sort();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(listed, expected);
}

void TestIsoImageReader::linkTargets_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("isoinfoRead");
    QTest::addColumn<bool>("entryEndsAfterWholePart");
    for (const LinkCase& link : linkCases())
        QTest::newRow(link.row) << link.name << link.onDisk << link.read << link.isoinfoRead
                                << link.entryEndsAfterWholePart;
}

// Link targets read back byte for byte as a mounted image shows them, whatever parts, roots,
// dots and continuations genisoimage wrote; xorriso agrees, isoinfo but where it drops a root
// or a '/' of a final run.
void TestIsoImageReader::linkTargets()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, isoinfoRead);
    QFETCH(bool, entryEndsAfterWholePart);
    const Reader::Entry* entry = m_links.find(name);
    QVERIFY(entry);
    QCOMPARE(entry->kind, EntryKind::Symlink);
    QCOMPARE(m_links.linkTarget(*entry).toByteArray(), read);
    QCOMPARE(m_isoinfoTargets.value(name), isoinfoRead);
    // The rule the check and the verifier go by for genisoimage.
    QCOMPARE(recordedLinkTarget(onDisk, FinalLinkSlash::Dropped).toByteArray(), read);
    if (entryEndsAfterWholePart && m_xorrisoReader >= BuilderVersion{1, 5, 8})
        QSKIP("xorriso 1.5.8 as a reader joins a part to the next where an SL entry ends after "
              "it (1.5.4 and 1.5.6 read this image as Linux does)");
    QCOMPARE(m_xorrisoTargets.value(name), read);
}

// The same links verified against their folder: no difference is reported.
void TestIsoImageReader::linksVerify()
{
    const ImageVerifier::Report report =
        verifyImage(path(QStringLiteral("links.iso")), path(QStringLiteral("links")));
    QVERIFY2(report.ok, qPrintable(report.differences.join(QLatin1Char('\n'))));
}

// genisoimage writes a link target of 356 bytes with a part that runs past its entry: the
// reader says so, and verification fails. Should the builder be fixed, the target must read
// back whole.
void TestIsoImageReader::brokenLinkRecord()
{
    const QString folder = path(QStringLiteral("broken"));
    const QString image = path(QStringLiteral("broken.iso"));
    const QByteArray target(356, 'q');
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::symlink(target.constData(), QFile::encodeName(folder + QStringLiteral("/l"))) == 0);
    QVERIFY(IsoFixture::buildImage(folder, image));
    keepForFuzzing(QStringLiteral("seed broken link"), TestSupport::readFile(image));
    Reader reader;
    QVERIFY2(reader.open(image), qPrintable(reader.error()));
    const Reader::Listing listing =
        reader.list(reader.root(Reader::Tree::Primary), Reader::Tree::Primary);
    if (listing.ok()) {
        QCOMPARE(listing.entries.size(), size_t(1));
        QCOMPARE(listing.linkTarget(listing.entries.front()).toByteArray(), target);
        return;
    }
    QVERIFY2(listing.error.contains(QStringLiteral("runs past its")), qPrintable(listing.error));
    QVERIFY(!verifyImage(image, folder).ok);
}

// genisoimage never splits a file, so a real image is edited into one whose adjacent records
// are the parts of one file, in both trees and with the Rock Ridge name repeated on each part
// as xorriso writes it. Parts of any size are taken: these are of a few blocks. Each row then
// damages the chain; the reader joins a sound one and refuses the others, saying why.
void TestIsoImageReader::fileInSeveralExtents_data()
{
    using Edit = std::function<void(QByteArray&)>;
    QTest::addColumn<QString>("builder");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("error");

    const auto primary = [](const QByteArray& image, const char* identifier) {
        return IsoFixture::findRecord(image, IsoFixture::rootBlock(image), identifier);
    };
    // The record of the file's first or second part, in the primary or the Joliet tree.
    const auto part = [](const QByteArray& image, int index, bool joliet = false) {
        const QByteArray identifier =
            joliet ? Reader::jolietBytes(QStringLiteral("aaaa")) : QByteArray("AAAA.;1");
        qint64 at = IsoFixture::findRecord(image, IsoFixture::rootBlock(image, joliet), identifier);
        if (index > 0)
            at = image.indexOf(identifier, at + 33 + identifier.size()) - 33;
        return at;
    };
    const auto setBlock = [](QByteArray& image, qint64 record, quint32 block) {
        IsoFixture::putBothEndian32(image, record + 2, block);
    };

    const QString genisoimage = QStringLiteral("genisoimage");
    const QString xorriso = QStringLiteral("xorriso");
    QTest::newRow("read whole") << genisoimage << Edit([](QByteArray&) {}) << QString();
    // xorriso repeats the whole Rock Ridge fields on every part.
    QTest::newRow("read whole by xorriso") << xorriso << Edit([](QByteArray&) {}) << QString();
    QTest::newRow("a part with another Rock Ridge name by xorriso")
        << xorriso << Edit([=](QByteArray& image) {
               const qint64 at = part(image, 1);
               image.replace(image.indexOf("NM", at + 33) + 5, 4, "aaac");
           })
        << QStringLiteral("disagree on its name or kind");
    QTest::newRow("last part says more follow") << genisoimage << Edit([=](QByteArray& image) {
        image[part(image, 1, true) + 25] |= char(0x80);
    }) << QStringLiteral("\"aaaa\" in several extents is cut short");
    QTest::newRow("a part under another name") << genisoimage << Edit([=](QByteArray& image) {
        image.replace(part(image, 1) + 33, 7, "AAAC.;1");
    }) << QStringLiteral("goes on under another name");
    QTest::newRow("a part with another Rock Ridge name")
        << genisoimage << Edit([=](QByteArray& image) {
               const qint64 at = part(image, 1);
               image.replace(image.indexOf("NM", at + 33) + 5, 4, "aaac");
           })
        << QStringLiteral("disagree on its name or kind");
    QTest::newRow("a part in a folder's record")
        << genisoimage << Edit([=](QByteArray& image) { image[part(image, 1) + 25] |= char(0x02); })
        << QStringLiteral("goes on in a folder's record");
    QTest::newRow("parts overlap") << genisoimage << Edit([=](QByteArray& image) {
        setBlock(image, part(image, 1), IsoFixture::le32(image, part(image, 0) + 2) + 1);
    }) << QStringLiteral("the extents of \"aaaa\" overlap");
    QTest::newRow("a part past the image") << genisoimage << Edit([=](QByteArray& image) {
        setBlock(image, part(image, 1), quint32(image.size() / SectorSize));
    }) << QStringLiteral("extent 2 of \"aaaa\" lies outside the image");
    QTest::newRow("parts at the largest sizes") << genisoimage << Edit([=](QByteArray& image) {
        for (const qint64 at : {part(image, 0), part(image, 1)}) {
            setBlock(image, at, 0xFFFFFFF0u);
            IsoFixture::putBothEndian32(image, at + 10, 0xFFFFFFFFu);
        }
    }) << QStringLiteral("outside the image");
    // A Joliet root of its own appended to the image: one more part than the reader takes,
    // each empty, so that only their number is wrong.
    QTest::newRow("a chain of absurd length") << genisoimage << Edit([](QByteArray& image) {
        qint64 descriptor = 17 * SectorSize;
        while (image.at(descriptor) != 2)
            descriptor += SectorSize;
        const quint32 block = quint32(image.size() / SectorSize);
        QByteArray records;
        const auto add = [&](QByteArrayView identifier, quint8 flags) {
            QByteArray record(33 + identifier.size() + (identifier.size() + 1) % 2, '\0');
            record[0] = char(record.size());
            record[25] = char(flags);
            IsoFixture::putBothEndian32(record, 2, 0);
            record[28] = 1; // volume sequence number, both byte orders
            record[31] = 1;
            record[32] = char(identifier.size());
            record.replace(33, identifier.size(), identifier.toByteArray());
            if (records.size() / SectorSize != (records.size() + record.size() - 1) / SectorSize)
                records.append(QByteArray(SectorSize - records.size() % SectorSize, '\0'));
            records += record;
        };
        add(QByteArrayView("\0", 1), 0x02);
        add(QByteArrayView("\1", 1), 0x02);
        const QByteArray name = Reader::jolietBytes(QStringLiteral("a"));
        for (int i = 0; i < 65536; ++i)
            add(name, 0x80);
        add(name, 0x00);
        records.append(QByteArray(SectorSize - records.size() % SectorSize, '\0'));
        const qint64 root = descriptor + 156;
        IsoFixture::putBothEndian32(image, root + 2, block);
        IsoFixture::putBothEndian32(image, root + 10, quint32(records.size()));
        image += records;
    }) << QStringLiteral("\"a\" is split into more than 65536 extents");
    QTest::newRow("a link continues") << genisoimage << Edit([=](QByteArray& image) {
        image[primary(image, "0LINK.;1") + 25] |= char(0x80);
    }) << QStringLiteral("\"0link\" is marked as continuing in another extent");
    QTest::newRow("a folder continues") << genisoimage << Edit([=](QByteArray& image) {
        image[primary(image, "0SUB") + 25] |= char(0x80);
    }) << QStringLiteral("a folder is marked as continuing");
}

void TestIsoImageReader::fileInSeveralExtents()
{
    using Edit = std::function<void(QByteArray&)>;
    QFETCH(QString, builder);
    QFETCH(Edit, edit);
    QFETCH(QString, error);
    const bool byXorriso = builder == QStringLiteral("xorriso");
    const QString folder = path(QStringLiteral("parts-") + builder);
    const QString imagePath = path(QStringLiteral("parts.iso"));
    const QByteArray first = QByteArray(2 * SectorSize, 'a');
    const QByteArray second = QByteArray(1000, 'b') + "end of the second part";
    TestSupport::writeFile(folder + QStringLiteral("/aaaa"), first);
    TestSupport::writeFile(folder + QStringLiteral("/aaab"), second);
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/0sub")));
    // xorriso leaves links out of the Joliet tree, which is not what these images are about.
    if (!byXorriso) {
        QFile::remove(folder + QStringLiteral("/0link"));
        QVERIFY(QFile::link(QStringLiteral("aaaa"), folder + QStringLiteral("/0link")));
    }
    QVERIFY(byXorriso ? buildWithXorriso(folder, imagePath)
                      : IsoFixture::buildImage(folder, imagePath));
    QByteArray image = TestSupport::readFile(imagePath);

    // aaab becomes the second part of aaaa in both trees.
    const quint32 root = IsoFixture::rootBlock(image);
    const qint64 a = IsoFixture::findRecord(image, root, "AAAA.;1");
    const qint64 b = IsoFixture::findRecord(image, root, "AAAB.;1");
    QVERIFY(a > 0 && b > a);
    image[a + 25] = char(image[a + 25] | 0x80);
    image.replace(b + 33, 7, "AAAA.;1");
    const qint64 name = image.indexOf("NM", b + 33);
    QVERIFY(name > b && name < b + uchar(image[b]));
    QCOMPARE(image.mid(name + 5, 4), QByteArray("aaab"));
    image.replace(name + 5, 4, "aaaa");
    const quint32 jolietRoot = IsoFixture::rootBlock(image, true);
    const qint64 ja =
        IsoFixture::findRecord(image, jolietRoot, Reader::jolietBytes(QStringLiteral("aaaa")));
    const qint64 jb =
        IsoFixture::findRecord(image, jolietRoot, Reader::jolietBytes(QStringLiteral("aaab")));
    QVERIFY(ja > 0 && jb > ja);
    image[ja + 25] = char(image[ja + 25] | 0x80);
    image.replace(jb + 33, 8, Reader::jolietBytes(QStringLiteral("aaaa")));
    edit(image);
    TestSupport::writeFile(imagePath, image);
    // The chain of absurd length takes 3 MiB of records: too large an input for the fuzzer.
    if (image.size() < 1024 * 1024)
        keepForFuzzing(error.isEmpty() ? QStringLiteral("seed several extents ") + builder
                                       : QStringLiteral("damaged several extents ") +
                                             QString::fromUtf8(QTest::currentDataTag()),
                       image);

    Reader reader;
    QVERIFY2(reader.open(imagePath), qPrintable(reader.error()));
    QString found;
    for (const auto tree : {Reader::Tree::Primary, Reader::Tree::Joliet}) {
        const Reader::Listing listing = reader.list(reader.root(tree), tree);
        if (!listing.ok()) {
            QVERIFY(listing.entries.empty());
            found += listing.error;
            continue;
        }
        if (!error.isEmpty())
            continue;
        const auto whole = std::find_if(
            listing.entries.begin(), listing.entries.end(), [&](const Reader::Entry& entry) {
                return listing.name(entry) == (tree == Reader::Tree::Joliet
                                                   ? Reader::jolietBytes(QStringLiteral("aaaa"))
                                                   : QByteArray("aaaa"));
            });
        QVERIFY(whole != listing.entries.end());
        QCOMPARE(std::count_if(listing.entries.begin(), listing.entries.end(),
                               [&](const Reader::Entry& entry) {
                                   return listing.name(entry) == listing.name(*whole);
                               }),
                 1);
        QCOMPARE(listing.extentCount(*whole), 2);
        QCOMPARE(listing.dataSize(*whole), first.size() + second.size());
        QByteArray joined;
        for (qsizetype i = 0; i < listing.extentCount(*whole); ++i) {
            const Reader::Extent extent = listing.extent(*whole, i);
            QByteArray part(extent.size, Qt::Uninitialized);
            QString reason;
            QVERIFY2(reader.read(reader.offsetOf(extent.block), part.data(), part.size(), &reason),
                     qPrintable(reason));
            joined += part;
        }
        QCOMPARE(joined, first + second);
    }
    if (!error.isEmpty()) {
        QVERIFY2(found.contains(error), qPrintable(found));
        QFile::remove(imagePath);
        return;
    }
    QVERIFY2(found.isEmpty(), qPrintable(found));

    // The verifier compares the joined parts with a folder that holds the whole file.
    const QString whole = path(QStringLiteral("whole-") + builder);
    TestSupport::writeFile(whole + QStringLiteral("/aaaa"), first + second);
    QVERIFY(QDir().mkpath(whole + QStringLiteral("/0sub")));
    if (!byXorriso) {
        QFile::remove(whole + QStringLiteral("/0link"));
        QVERIFY(QFile::link(QStringLiteral("aaaa"), whole + QStringLiteral("/0link")));
    }
    ImageVerifier::Options options;
    options.jolietNameOf = [](QByteArrayView local, bool) {
        return IsoFixture::jolietNameOf(local);
    };
    ImageVerifier::Report report = verifyImage(imagePath, whole, options);
    QVERIFY2(report.ok, qPrintable(report.differences.join(u'\n')));
    QCOMPARE(report.bytesCompared, first.size() + second.size());
    QByteArray changed = first + second;
    changed[first.size() + 5] = 'x';
    TestSupport::writeFile(whole + QStringLiteral("/aaaa"), changed);
    report = verifyImage(imagePath, whole, options);
    QCOMPARE(report.differences,
             QStringList({QStringLiteral("Different content: aaaa (first difference at byte %1)")
                              .arg(first.size() + 5)}));
}

void TestIsoImageReader::damagedImages_data()
{
    // Each edit changes a copy of the small fixture's image.
    using Edit = std::function<void(QByteArray&)>;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("error");

    const auto record = [](const QByteArray& image, const QByteArray& identifier) {
        return IsoFixture::findRecord(image, IsoFixture::rootBlock(image), identifier);
    };
    // The system use entry with the given signature inside the record at offset.
    const auto entryOf = [](const QByteArray& image, qint64 at, const char* signature) {
        const qint64 found = image.indexOf(signature, at + 33);
        return found >= 0 && found < at + uchar(image.at(at)) ? found : -1;
    };
    const auto subfolder = [](const QByteArray& image, quint32 block, const QByteArray& name) {
        return IsoFixture::le32(image, IsoFixture::findRecord(image, block, name) + 2);
    };

    QTest::newRow("not an image") << Edit([](QByteArray& image) {
        image.replace(16 * SectorSize + 1, 5, "XXXXX");
    }) << QStringLiteral("not an ISO 9660 image");
    QTest::newRow("empty file") << Edit([](QByteArray& image) { image.clear(); })
                                << QStringLiteral("not an ISO 9660 image");
    QTest::newRow("truncated") << Edit([=](QByteArray& image) {
        // Inside a file's data: what follows the last file is only padding.
        image.truncate(IsoFixture::le32(image, record(image, "BLOCK.BIN;1") + 2) * SectorSize + 1);
    }) << QStringLiteral("outside the image");
    QTest::newRow("folder loop") << Edit([=](QByteArray& image) {
        IsoFixture::putBothEndian32(image, record(image, "SUB") + 2, IsoFixture::rootBlock(image));
    }) << QStringLiteral("reached twice");
    QTest::newRow("folder outside the file") << Edit([=](QByteArray& image) {
        IsoFixture::putBothEndian32(image, record(image, "SUB") + 2, 0x7FFFFFF0);
    }) << QStringLiteral("lies outside the image");
    QTest::newRow("file data outside the file") << Edit([=](QByteArray& image) {
        IsoFixture::putBothEndian32(image, record(image, "FILE.TXT;1") + 2, 0x00FFFFF0);
    }) << QStringLiteral("lies outside the image");
    QTest::newRow("halves of a size disagree")
        << Edit([=](QByteArray& image) { image[record(image, "FILE.TXT;1") + 17] ^= 0x01; })
        << QStringLiteral("disagrees with itself");
    QTest::newRow("name past its record")
        << Edit([=](QByteArray& image) { image[record(image, "FILE.TXT;1") + 32] = char(200); })
        << QStringLiteral("name runs past the record");
    // The name's length is the record's less its 33 fixed bytes, plus one.
    QTest::newRow("name one byte past its record") << Edit([=](QByteArray& image) {
        const qint64 at = record(image, "FILE.TXT;1");
        image[at + 32] = char(uchar(image.at(at)) - 32);
    }) << QStringLiteral("name runs past the record");
    QTest::newRow("record shorter than its fixed part")
        << Edit([=](QByteArray& image) { image[record(image, "FILE.TXT;1")] = char(20); })
        << QStringLiteral("shorter than its fixed part");
    QTest::newRow("entry past its area") << Edit([=](QByteArray& image) {
        const qint64 at = record(image, "FILE.TXT;1");
        image[entryOf(image, at, "NM") + 2] = char(250);
    }) << QStringLiteral("runs past its area");
    QTest::newRow("link part past its entry") << Edit([=](QByteArray& image) {
        const qint64 at = record(image, "LINK.;1");
        image[entryOf(image, at, "SL") + 6] = char(120);
    }) << QStringLiteral("past its entry");
    QTest::newRow("mode and flags disagree") << Edit([=](QByteArray& image) {
        const qint64 at = record(image, "FILE.TXT;1");
        image[at + 25] = char(image[at + 25] | 0x02);
    }) << QStringLiteral("disagree on whether it is a folder");
    QTest::newRow("moved folder's link leads to a file") << Edit([=](QByteArray& image) {
        quint32 block = IsoFixture::rootBlock(image);
        for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
            block = subfolder(image, block, name);
        const qint64 at = IsoFixture::findRecord(image, block, "H");
        const quint32 fileBlock = IsoFixture::le32(image, record(image, "FILE.TXT;1") + 2);
        IsoFixture::putBothEndian32(image, entryOf(image, at, "CL") + 4, fileBlock);
    }) << QStringLiteral("holds no folder");
    QTest::newRow("continuation loop") << Edit([=](QByteArray& image) {
        // The longest name continues elsewhere; that area is made to continue into itself.
        const qint64 at = record(image, QByteArray(30, 'N') + ".;1");
        const qint64 ce = entryOf(image, at, "CE");
        const qint64 area =
            IsoFixture::le32(image, ce + 4) * SectorSize + IsoFixture::le32(image, ce + 12);
        image.replace(area, 32, image.mid(ce, 28) + QByteArray("ST\x04\x01", 4));
    }) << QStringLiteral("continues more than");
    // The longest name goes on in a continuation area; its CE entry is moved past the end, its
    // numbers consistent in both byte orders, so that only the bounds check can refuse it.
    const auto continuation = [=](const QByteArray& image) {
        return entryOf(image, record(image, QByteArray(30, 'N') + ".;1"), "CE");
    };
    const auto blocks = [](const QByteArray& image) {
        return quint32(image.size() / SectorSize);
    };
    QTest::newRow("continuation block past the end") << Edit([=](QByteArray& image) {
        IsoFixture::putBothEndian32(image, continuation(image) + 4, blocks(image) + 1);
    }) << QStringLiteral("continuation area: it lies outside the image");
    QTest::newRow("continuation block far past the end") << Edit([=](QByteArray& image) {
        IsoFixture::putBothEndian32(image, continuation(image) + 4, 0xFFFFFFFFu);
    }) << QStringLiteral("continuation area: it lies outside the image");
    QTest::newRow("continuation offset past the end") << Edit([=](QByteArray& image) {
        IsoFixture::putBothEndian32(image, continuation(image) + 12, quint32(image.size()));
    }) << QStringLiteral("continuation area: it lies outside the image");
    QTest::newRow("continuation length past the end") << Edit([=](QByteArray& image) {
        const qint64 ce = continuation(image);
        IsoFixture::putBothEndian32(image, ce + 4, blocks(image) - 1);
        IsoFixture::putBothEndian32(image, ce + 12, SectorSize - 16);
        IsoFixture::putBothEndian32(image, ce + 20, 1024);
    }) << QStringLiteral("continuation area: it lies outside the image");
    // One half alone past the end: the halves disagree, whichever the reader would believe.
    QTest::newRow("continuation block's little-endian half past the end")
        << Edit([=](QByteArray& image) {
               const qint64 ce = continuation(image);
               const QByteArray bigEndian = image.mid(ce + 8, 4);
               IsoFixture::putBothEndian32(image, ce + 4, blocks(image) + 1);
               image.replace(ce + 8, 4, bigEndian);
           })
        << QStringLiteral("continuation entry disagrees with itself");
    QTest::newRow("continuation block's big-endian half past the end")
        << Edit([=](QByteArray& image) {
               const qint64 ce = continuation(image);
               const QByteArray littleEndian = image.mid(ce + 4, 4);
               IsoFixture::putBothEndian32(image, ce + 4, blocks(image) + 1);
               image.replace(ce + 4, 4, littleEndian);
           })
        << QStringLiteral("continuation entry disagrees with itself");
    QTest::newRow("Joliet name of odd length") << Edit([](QByteArray& image) {
        const quint32 root = IsoFixture::rootBlock(image, true);
        const qint64 at =
            IsoFixture::findRecord(image, root, Reader::jolietBytes(QStringLiteral("file.txt")));
        image[at + 32] = char(15);
    }) << QStringLiteral("odd length");
}

// Damaged images give an error naming the fault, and reading on never crashes.
void TestIsoImageReader::damagedImages()
{
    using Edit = std::function<void(QByteArray&)>;
    QFETCH(Edit, edit);
    QFETCH(QString, error);
    const Fixture& small = m_fixtures[QStringLiteral("small")];
    QByteArray image = TestSupport::readFile(small.image);
    edit(image);
    const QString imagePath = path(QStringLiteral("damaged.iso"));
    TestSupport::writeFile(imagePath, image);
    keepForFuzzing(QStringLiteral("damaged ") + QString::fromUtf8(QTest::currentDataTag()), image);

    Reader reader;
    QString found;
    if (!reader.open(imagePath)) {
        found = reader.error();
    } else {
        for (const auto tree : {Reader::Tree::Primary, Reader::Tree::Joliet}) {
            found += reader.walk(tree, Reader::Layout::Resolved,
                                 [](const QByteArray&, const Reader::Listing&) { return true; });
        }
    }
    QVERIFY2(found.contains(error), qPrintable(found));
    QVERIFY(!readEverything(imagePath, small.folder));
    QFile::remove(imagePath);
}

// A seeded mutation loop over a real image: random bytes, bits and both-endian numbers in the
// records, their system use entries and the descriptors. Run under the sanitizers, any read
// out of bounds, overflow or leak fails the test. TAVRENIX_FUZZ_ITERATIONS and
// TAVRENIX_FUZZ_SEED change the run; a crash leaves its input at TAVRENIX_FUZZ_KEEP if set.
void TestIsoImageReader::mutatedImagesNeverCrash()
{
    const QString folder = m_fixtures[QStringLiteral("small")].folder;
    const QString basePath = m_fixtures[QStringLiteral("small")].image;
    const QByteArray original = TestSupport::readFile(basePath);

    // Where the records lie: the descriptors and every folder and continuation block.
    Reader reader;
    QVERIFY(reader.open(basePath));
    qint64 metadataEnd = original.size();
    std::vector<qint64> recordStarts;
    for (const auto tree : {Reader::Tree::Primary, Reader::Tree::Joliet}) {
        const QString error = reader.walk(
            tree, Reader::Layout::AsRecorded, [&](const QByteArray&, const Reader::Listing& l) {
                for (const Reader::Entry& entry : l.entries)
                    if (!(entry.flags & Reader::Entry::DirectoryRecord) && entry.size > 0)
                        metadataEnd = std::min(metadataEnd, reader.offsetOf(entry.block));
                return true;
            });
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    for (qint64 sector = 16; sector * SectorSize < metadataEnd; ++sector) {
        for (qint64 pos = sector * SectorSize; pos < (sector + 1) * SectorSize;) {
            const int length = uchar(original.at(pos));
            if (length < 34 || uchar(original.at(pos + 32)) + 33 > length)
                break;
            recordStarts.push_back(pos);
            pos += length;
        }
    }
    QVERIFY(recordStarts.size() > 40);

    const int iterations = qEnvironmentVariableIsSet("TAVRENIX_FUZZ_ITERATIONS")
                               ? qEnvironmentVariableIntValue("TAVRENIX_FUZZ_ITERATIONS")
                               : 3000;
    const unsigned seed = qEnvironmentVariableIsSet("TAVRENIX_FUZZ_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("TAVRENIX_FUZZ_SEED"))
                              : 20261214u;
    const QString keep = qEnvironmentVariable("TAVRENIX_FUZZ_KEEP");
    std::mt19937 random(seed);
    const auto below = [&random](qint64 bound) {
        return qint64(random() % quint64(bound));
    };
    const quint32 blocks = quint32(original.size() / SectorSize);
    const QString imagePath = path(QStringLiteral("mutated.iso"));
    int failures = 0;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        QByteArray image = original;
        for (int edits = 1 + int(below(4)); edits > 0; --edits) {
            const qint64 at = recordStarts[size_t(below(qint64(recordStarts.size())))];
            const int length = uchar(image.at(at));
            switch (below(8)) {
            case 0: // anywhere in the descriptors and records
                image[16 * SectorSize + below(metadataEnd - 16 * SectorSize)] = char(random());
                break;
            case 1: // one bit of a record
                image[at + below(length)] ^= char(1 << below(8));
                break;
            case 2: { // a location, consistent in both halves: a folder, a block or far away
                const quint32 values[] = {blocks - 1, blocks, quint32(random()),
                                          quint32(below(blocks)),
                                          IsoFixture::le32(image, recordStarts[0] + 2)};
                IsoFixture::putBothEndian32(image, at + 2, values[below(5)]);
                break;
            }
            case 3: // a size, consistent in both halves
                IsoFixture::putBothEndian32(image, at + 10,
                                            below(2) ? quint32(random()) : quint32(below(8192)));
                break;
            case 4: // the flags: folder, several extents, or anything
                image[at + 25] = char(below(3) == 0 ? random() : (1 << (below(2) ? 1 : 7)));
                break;
            case 5: // lengths of the record and of its name
                image[at + (below(2) ? 0 : 32)] = char(random());
                break;
            default: { // a byte of the system use entries, often one of their lengths
                const qint64 systemUse = at + 34 + uchar(image.at(at + 32));
                if (systemUse < at + length)
                    image[systemUse + below(at + length - systemUse)] =
                        char(below(2) ? random() : below(40));
                break;
            }
            }
        }
        if (below(50) == 0)
            image.truncate(below(image.size()));
        TestSupport::writeFile(imagePath, image);
        if (!keep.isEmpty())
            TestSupport::writeFile(keep, image);
        if (!readEverything(imagePath, folder))
            ++failures;
    }
    QFile::remove(imagePath);
    if (!keep.isEmpty())
        QFile::remove(keep);
    qInfo("%d mutated images, %d found faulty", iterations, failures);
    QVERIFY(iterations == 0 || failures > iterations / 2);
}

QTEST_GUILESS_MAIN(TestIsoImageReader)
#include "tst_isoimagereader.moc"
