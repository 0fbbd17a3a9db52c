#include "common/TestSupport.h"
#include "iso/ImageVerifier.h"
#include "iso/IsoImageReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>

using Reader = IsoImageReader;

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 GiB = qint64(1) << 30;
constexpr qint64 FileSize = 5 * GiB;
// Real bytes across the 4 GiB mark, where xorriso's first part ends one block before, and at
// the end; zeros elsewhere, never written, so that the folder takes no room.
constexpr qint64 BoundaryStart = 4 * GiB - 8 * KiB;
constexpr qint64 EndStart = FileSize - 4 * KiB;

QByteArray pattern(qint64 length, int seed)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char((i * 131 + seed) % 251 + 1);
    return bytes;
}

void writeAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes) != bytes.size())
        qFatal("cannot write into %s", qPrintable(path));
}

// Reads length bytes of a file at offset through its extents, in their order.
QByteArray readThroughExtents(const Reader& reader, const Reader::Listing& listing,
                              const Reader::Entry& entry, qint64 offset, qint64 length)
{
    QByteArray bytes;
    qint64 partStart = 0;
    for (qsizetype i = 0; i < listing.extentCount(entry) && length > 0; ++i) {
        const Reader::Extent extent = listing.extent(entry, i);
        const qint64 partEnd = partStart + extent.size;
        if (offset < partEnd) {
            const qint64 take = std::min(length, partEnd - offset);
            QByteArray piece(take, Qt::Uninitialized);
            QString error;
            if (!reader.read(reader.offsetOf(extent.block) + offset - partStart, piece.data(), take,
                             &error))
                return {};
            bytes += piece;
            offset += take;
            length -= take;
        }
        partStart = partEnd;
    }
    return bytes;
}

// The size xorriso's own reader lists for a path of the image.
qint64 xorrisoListedSize(const QString& xorriso, const QString& image, const QString& path)
{
    QProcess process;
    process.start(xorriso, {QStringLiteral("-indev"), image, QStringLiteral("-find"), path,
                            QStringLiteral("-exec"), QStringLiteral("lsdl")});
    if (!process.waitForFinished(120'000) || process.exitCode() != 0)
        return -1;
    const QRegularExpression line(QStringLiteral("^-\\S+\\s+\\d+\\s+\\d+\\s+\\d+\\s+(\\d+) .*'%1'$")
                                      .arg(QRegularExpression::escape(path)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match =
        line.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

// A file of 5 GiB, which xorriso stores at ISO level 3 as several extents in both trees: the
// verification follows xorriso as it writes the image, the reader joins the parts, xorriso's
// own reader agrees on the size, and a byte changed past 4 GiB is caught. In an executable of
// its own: writing 5 GiB takes minutes on a slow disk.
class TestFileOver4GiB : public QObject
{
    Q_OBJECT

private slots:
    void builtByXorrisoReadWhole();
};

void TestFileOver4GiB::builtByXorrisoReadWhole()
{
    const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    if (xorriso.isEmpty())
        QSKIP("xorriso is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The image is written whole, not sparse: room for it and some to spare.
    if (QStorageInfo(dir.path()).bytesAvailable() < FileSize + GiB)
        QSKIP("not enough free space for an image of 5 GiB");
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString image = dir.filePath(QStringLiteral("image.iso"));
    const QString big = folder + QStringLiteral("/big.bin");
    QVERIFY(QDir().mkpath(folder));
    const auto removeImage = qScopeGuard([&] { QFile::remove(image); });
    TestSupport::writeSparseFile(big, FileSize);
    if (QFileInfo(big).size() != FileSize)
        QSKIP("the file system cannot hold a sparse file of 5 GiB");
    const QByteArray boundary = pattern(16 * KiB, 1);
    const QByteArray end = pattern(4 * KiB, 2);
    writeAt(big, BoundaryStart, boundary);
    writeAt(big, EndStart, end);
    TestSupport::writeFile(folder + QStringLiteral("/small.txt"), "after the large file\n");

    // Verified while xorriso writes it, as the build job runs them.
    std::atomic<bool> complete = false;
    auto verification = std::async(std::launch::async, [&] {
        ImageVerifier::Options options;
        options.imageComplete = &complete;
        return verifyImage(image, folder, options);
    });
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(xorriso, {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-J"),
                            QStringLiteral("-joliet-long"), QStringLiteral("-input-charset"),
                            QStringLiteral("UTF-8"), QStringLiteral("-l"), QStringLiteral("-r"),
                            QStringLiteral("-iso-level"), QStringLiteral("3"), QStringLiteral("-V"),
                            QStringLiteral("T"), QStringLiteral("-o"), image, folder});
    const bool finished = process.waitForFinished(540'000);
    complete = true;
    const ImageVerifier::Report followed = verification.get();
    QVERIFY2(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAll().constData());
    QVERIFY2(followed.ok, qPrintable(followed.differences.join(u'\n')));
    QCOMPARE(followed.filesCompared, 2);
    QCOMPARE(followed.bytesCompared, FileSize + 21);

    // Both trees hold the file in several parts whose sizes add up to the whole.
    Reader reader;
    QVERIFY2(reader.open(image), qPrintable(reader.error()));
    for (const auto tree : {Reader::Tree::Primary, Reader::Tree::Joliet}) {
        const Reader::Listing listing = reader.list(reader.root(tree), tree);
        QVERIFY2(listing.ok(), qPrintable(listing.error));
        const QByteArray name = tree == Reader::Tree::Joliet
                                    ? Reader::jolietBytes(QStringLiteral("big.bin"))
                                    : QByteArray("big.bin");
        const auto entry =
            std::find_if(listing.entries.begin(), listing.entries.end(),
                         [&](const Reader::Entry& e) { return listing.name(e) == name; });
        QVERIFY(entry != listing.entries.end());
        QVERIFY(listing.extentCount(*entry) >= 2);
        QCOMPARE(listing.dataSize(*entry), FileSize);
        QCOMPARE(readThroughExtents(reader, listing, *entry, BoundaryStart, boundary.size()),
                 boundary);
        QCOMPARE(readThroughExtents(reader, listing, *entry, EndStart, end.size()), end);
    }
    QCOMPARE(xorrisoListedSize(xorriso, image, QStringLiteral("/big.bin")), FileSize);

    // A byte of the image changed past 4 GiB: in the second part, read by no other check.
    const Reader::Listing listing =
        reader.list(reader.root(Reader::Tree::Primary), Reader::Tree::Primary);
    const Reader::Entry& entry =
        *std::find_if(listing.entries.begin(), listing.entries.end(), [&](const Reader::Entry& e) {
            return listing.name(e) == QByteArrayView("big.bin");
        });
    const Reader::Extent first = listing.extent(entry, 0);
    const Reader::Extent second = listing.extent(entry, 1);
    const qint64 changedAt = 4 * GiB + 100;
    QVERIFY(changedAt > first.size && changedAt - first.size < second.size);
    writeAt(image, reader.offsetOf(second.block) + changedAt - first.size, "\xFF");
    const ImageVerifier::Report changed = verifyImage(image, folder);
    QCOMPARE(changed.differences,
             QStringList({QStringLiteral("Different content: big.bin (first difference at byte %1)")
                              .arg(changedAt)}));
}

QTEST_GUILESS_MAIN(TestFileOver4GiB)
#include "tst_fileover4gib.moc"
