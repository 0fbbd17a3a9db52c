/*
 * Makes a source tree on disk, has genisoimage turn it into an image, and finds or patches bytes
 * in that image. makeAwkwardFolder appends an expected entry right after making each item, so its
 * list stays in step with the disk. In an image, rootBlock gives the block whose records
 * findRecord walks, and fields are then read or patched relative to the offset found, such as +2
 * for the block and +10 for the size. isoinfoListing gives a second view of the image, from
 * another program. A failure while making the tree aborts the test, apart from the optional
 * device, while buildImage warns and returns false.
 */
#include "IsoFixture.h"

#include "builders/genisoimage/GenisoimageArguments.h"
#include "common/TestSupport.h"
#include "request/BuildRequest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace IsoFixture {

namespace {

constexpr qint64 SectorSize = 2048;

void check(bool ok, const char* what, const QByteArray& path)
{
    if (!ok)
        qFatal("cannot %s %s", what, path.constData());
}

QByteArray pattern(qint64 size, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, and different seeds keep block.bin and
    // chunks.bin from sharing contents.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

} // namespace

QList<ExpectedEntry> makeAwkwardFolder(const QByteArray& root, NameSet names)
{
    QList<ExpectedEntry> expected;
    const auto file = [&](const QByteArray& relative, const QByteArray& contents) {
        const QByteArray path = root + '/' + relative;
        // A short write counts as a failure, as the result must equal the full size; for an empty
        // file, 0 equals 0.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, contents.constData(),
                                                size_t(contents.size())) == contents.size();
        if (fd >= 0)
            ::close(fd);
        check(written, "write", path);
        expected.append({relative, EntryKind::RegularFile, contents.size(), {}});
    };
    // Makes one level only, so a parent has to be made before its children.
    const auto folder = [&](const QByteArray& relative) {
        check(::mkdir((root + '/' + relative).constData(), 0755) == 0, "create", relative);
        expected.append({relative, EntryKind::Folder, 0, {}});
    };
    const auto link = [&](const QByteArray& relative, const QByteArray& target) {
        check(::symlink(target.constData(), (root + '/' + relative).constData()) == 0, "link",
              relative);
        expected.append({relative, EntryKind::Symlink, 0, target});
    };

    file("file.txt", "hello\n");
    check(::link((root + "/file.txt").constData(), (root + "/hard").constData()) == 0, "link",
          "hard");
    // The second name of file.txt is expected as a file of its own, with the same 6 bytes: "hello"
    // and the newline.
    expected.append({"hard", EntryKind::RegularFile, 6, {}});
    file("empty.txt", {});
    file(".hidden", "hidden");
    // Fills exactly one sector, leaving no padding after the data.
    file("block.bin", pattern(SectorSize, 1));
    file("chunks.bin", pattern(3 * (1 << 20) + 123, 2)); // several 1 MiB chunks and a tail
    file(QByteArray(200, 'L'), "long");
    // 255 bytes is the longest name that common Linux file systems accept.
    file(QByteArray(255, 'N'), "longest");
    file("name with spaces & (parens).txt", "spaces");
    if (names == NameSet::Latin1) {
        file("caf\xe9", "latin-1");
    } else {
        file("caf\xc3\xa9", "accent");
        file("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "cjk");
    }
    link("link", "file.txt");
    link("abs", "/usr/../x/./y");
    // A 300-byte component cannot fit in one Rock Ridge SL entry, whose length is a single byte,
    // so the target has to be split over several.
    link("longlink", QByteArray(300, 'T') + "/end");
    // A link's target is not looked up when the link is made, so sub may follow later.
    link("dirlink", "sub/");
    link("dangling", "nowhere/at/all");
    check(::mkfifo((root + "/fifo").constData(), 0644) == 0, "create", "fifo");
    expected.append({"fifo", EntryKind::Fifo, 0, {}});

    // A socket's path has to fit in sockaddr_un: bind it from inside the folder.
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The current folder belongs to the whole process, so it is put back below even when bind
    // fails; no other thread should rely on relative paths meanwhile.
    const QString previous = QDir::currentPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, "sock", sizeof address.sun_path);
    const bool bound = socketFd >= 0 && QDir::setCurrent(QFile::decodeName(root)) &&
                       ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closing the socket leaves its name in the folder, which is all the image needs.
    if (socketFd >= 0)
        ::close(socketFd);
    QDir::setCurrent(previous);
    check(bound, "create", "sock");
    expected.append({"sock", EntryKind::Socket, 0, {}});

    // Only root may make devices, and not in every container.
    if (::mknod((root + "/chardev").constData(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        expected.append({"chardev", EntryKind::CharDevice, 0, {}});

    folder("empty");
    folder("sub");
    file("sub/inner.txt", "inner");
    // Grows from "a" to "a/b/c/d/e/f/g/h/i/j". ISO 9660 allows eight levels with the root as the
    // first, so h, the ninth, is already too deep.
    QByteArray deep;
    for (const char* level : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
        deep += deep.isEmpty() ? QByteArray(level) : '/' + QByteArray(level);
        folder(deep);
    }
    file(deep + "/deep.txt", "deep");
    file("a/b/c/d/e/f/g/h/nine.txt", "nine");
    return expected;
}

// FTW_DEPTH visits a folder after its contents, so that it is empty when removed; FTW_PHYS keeps
// the walk from following links, so dirlink goes but not what it points to.
void removeTree(const QByteArray& path)
{
    ::nftw(
        path.constData(),
        [](const char* entry, const struct stat*, int, FTW*) {
            std::remove(entry); // what cannot be removed is left, and the walk goes on
            return 0;
        },
        64, FTW_DEPTH | FTW_PHYS);
}

bool buildImage(const QString& folder, const QString& image, const QString& charset,
                const QStringList& extraOptions)
{
    const QString builder = QStandardPaths::findExecutable(QStringLiteral("genisoimage"));
    if (builder.isEmpty()) {
        qWarning("genisoimage is not installed");
        return false;
    }
    QStringList arguments = extraOptions;
    BuildRequest request;
    request.folder = QDir::cleanPath(folder);
    request.charset = Charset::fromItem(charset);
    request.label = "L";
    for (const QByteArray& argument : genisoimageArguments(request, image))
        arguments.append(QFile::decodeName(argument));
    QProcess process;
    // Error output is merged in, so that the warning below shows why the builder failed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(builder, arguments);
    // waitForFinished is also false when the program did not start, and the exit code means
    // something only after a normal exit.
    if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("genisoimage failed: %s", process.readAll().constData());
        return false;
    }
    return true;
}

// The cut counts characters after decoding, not bytes: the name of 255 N becomes 103 N.
QString jolietNameOf(QByteArrayView localName, NameSet names)
{
    const QString name =
        names == NameSet::Latin1 ? QString::fromLatin1(localName) : QString::fromUtf8(localName);
    return name.left(103); // -joliet-long keeps 103 characters
}

quint32 le32(const QByteArray& bytes, qint64 offset)
{
    // Unsigned bytes keep values from 0x80 up from being sign-extended. Four bytes must exist from
    // offset on.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Overwrites eight bytes, the little-endian half first: 2048 becomes 00 08 00 00, then 00 00 08
// 00.
void putBothEndian32(QByteArray& bytes, qint64 offset, quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = char(value >> (8 * i));
        bytes[offset + 7 - i] = char(value >> (8 * i));
    }
}

quint32 rootBlock(const QByteArray& image, bool joliet)
{
    // Volume descriptors start at sector 16, one per sector, and type 255 ends them.
    for (qint64 sector = 16; (sector + 1) * SectorSize <= image.size(); ++sector) {
        const qint64 start = sector * SectorSize;
        const char type = image.at(start);
        if (type == char(255))
            break;
        // Type 2 alone does not mean Joliet: the escape sequence at byte 88 has to start with
        // "%/". The root's record lies at byte 156, its block 2 bytes in.
        if ((type == 1 && !joliet) || (type == 2 && joliet && image.mid(start + 88, 2) == "%/"))
            return le32(image, start + 156 + 2);
    }
    // Block 0 lies in the system area and cannot hold a root folder, so it can stand for "not
    // found".
    return 0;
}

qint64 findRecord(const QByteArray& image, quint32 block, const QByteArray& identifier)
{
    const qint64 start = qint64(block) * SectorSize;
    const qint64 size = le32(image, start + 10); // the "." record holds the folder's size
    for (qint64 pos = start; pos < start + size && pos < image.size();) {
        const int length = uchar(image.at(pos));
        // A record does not cross a sector's end; zeros fill the rest. From byte 42970, in sector
        // 20, the search goes on at 43008, the start of sector 21.
        if (length == 0) {
            pos = (pos / SectorSize + 1) * SectorSize;
            continue;
        }
        // Comparing the length too keeps a longer name with the same beginning from matching. It
        // counts bytes, two per Joliet character.
        if (uchar(image.at(pos + 32)) == identifier.size() &&
            image.mid(pos + 33, identifier.size()) == identifier)
            return pos;
        pos += length;
    }
    return -1;
}

QStringList isoinfoListing(const QString& image, bool joliet)
{
    const QByteArray output =
        TestSupport::isoinfo({joliet ? QStringLiteral("-J") : QStringLiteral("-R"),
                              QStringLiteral("-l"), QStringLiteral("-i"), image});
    // The groups are the kind letter, the size, the block and the name; lines that do not match
    // are skipped.
    static const QRegularExpression entryLine(QStringLiteral(
        R"(^(.)\S{9}\s+\d+\s+\d+\s+\d+\s+(\d+)\s+\S+\s+\d+\s+\d+\s+\[\s*(\d+)\s+[0-9A-F]+\]  (.*)$)"));
    QStringList lines;
    QString folder;
    // Names are kept as bytes mapped one to one onto characters, whatever their encoding.
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (text.startsWith(QStringLiteral("Directory listing of /"))) {
            // The prefix has 22 characters with its slash: "Directory listing of /sub/" gives
            // "sub", and the root gives an empty folder.
            folder = text.mid(22);
            if (folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            continue;
        }
        const QRegularExpressionMatch match = entryLine.match(text);
        if (!match.hasMatch())
            continue;
        const QString kind = match.captured(1);
        QString name = match.captured(4);
        QString target;
        if (kind == QStringLiteral("l")) {
            const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
            target = name.mid(arrow + 4);
            name = name.left(arrow);
        } else if (name.endsWith(QLatin1Char(' '))) {
            // Only one space is cut, the one isoinfo adds, so a space that ends the name itself
            // stays.
            name.chop(1);
        }
        if (name == QStringLiteral(".") || name == QStringLiteral(".."))
            continue;
        QString entry = folder + QLatin1Char('|') + name + QLatin1Char('|') + kind +
                        QLatin1Char('|') + match.captured(2) + QLatin1Char('|') + match.captured(3);
        if (!target.isEmpty())
            entry += QLatin1Char('|') + target;
        lines.append(entry);
    }
    // Sorted so that comparisons do not depend on the order in which isoinfo lists folders.
    lines.sort();
    return lines;
}

} // namespace IsoFixture
