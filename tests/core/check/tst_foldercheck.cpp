#include "app/Translations.h"
#include "builder/BuilderPayload.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "builders/genisoimage/GenisoimageLimits.h"
#include "builders/xorriso/XorrisoLimits.h"
#include "check/FolderCheck.h"
#include "check/FolderCheckText.h"
#include "check/ImageSize.h"
#include "check/NameCharsetGuess.h"
#include "check/PrebuildCheck.h"
#include "common/TestSupport.h"
#include "iso/IsoImageReader.h"
#include "request/BuildRequest.h"
#include "request/VolumeLabel.h"
#include "support/DisplayName.h"
#include "support/RecordedLinkTarget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 PlentyOfSpace = qint64(1) << 50;

// One entry of a tree described for the rules, by its path below the checked folder. Parent
// folders are implied.
struct TreeEntry
{
    QByteArray path;
    EntryKind kind = EntryKind::RegularFile;
    qint64 size = 0;
    bool readable = true;
    QByteArray target = {}; // links
    std::optional<qint64> modified = {};
    // Files and folders: the permission bits on disk; unknown when not given.
    std::optional<mode_t> permissions = {};
};
using Tree = QList<TreeEntry>;

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.first(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The folders a walk of the tree would report, the checked folder first. A folder that cannot
// be read is reported empty.
QList<WalkedFolder> walkedFolders(const Tree& tree)
{
    QMap<QByteArray, WalkedFolder> folders;
    folders.insert({}, WalkedFolder{});
    const std::function<void(const QByteArray&, bool)> addFolder = [&](const QByteArray& path,
                                                                       bool readable) {
        if (path.isEmpty() || folders.contains(path))
            return;
        addFolder(parentOf(path), true);
        folders[parentOf(path)].entries.append({nameOf(path), EntryKind::Folder, 0, readable});
        folders.insert(path, WalkedFolder{path, int(path.count('/')) + 1, {}});
    };
    for (const TreeEntry& entry : tree) {
        if (entry.kind == EntryKind::Folder) {
            addFolder(entry.path, entry.readable);
            folders[entry.path].modified = entry.modified;
            if (entry.permissions)
                folders[entry.path].mode = S_IFDIR | *entry.permissions;
            continue;
        }
        addFolder(parentOf(entry.path), true);
        WalkedEntry walked{nameOf(entry.path), entry.kind, entry.size, entry.readable};
        walked.linkTarget = entry.target;
        walked.modified = entry.modified;
        if (entry.permissions && entry.kind == EntryKind::RegularFile)
            walked.mode = S_IFREG | *entry.permissions;
        folders[parentOf(entry.path)].entries.append(walked);
    }
    // As the walker tells it: a folder below one that others may not open.
    for (auto folder = folders.begin(); folder != folders.end(); ++folder) {
        for (QByteArray above = parentOf(folder.key()); !above.isEmpty(); above = parentOf(above)) {
            const quint32 mode = folders.value(above).mode;
            if (mode != 0 && !othersMayOpenFolder(mode))
                folder->closedToOthersAbove = true;
        }
    }
    return folders.values();
}

FolderCheckReport checked(const Tree& tree, const QString& charset, const QString& label,
                          qint64 freeBytes = PlentyOfSpace)
{
    const Charset chosen = Charset::fromItem(charset);
    FolderCheck check(chosen);
    for (const WalkedFolder& folder : walkedFolders(tree))
        check.addFolder(folder);
    // The label as the request encodes it, once; one it cannot encode never reaches the check.
    return check.report(label, encodeVolumeLabel(label, chosen).bytes.value_or(QByteArray()),
                        freeBytes);
}

// Everything a report found, one line each, in a form a table row can spell out.
QStringList findings(const FolderCheckReport& report)
{
    QStringList lines;
    const auto shown = [](const QByteArray& path) {
        return displayLocalName(path);
    };
    if (report.unknownCharset)
        lines << QStringLiteral("unknown charset");
    for (const LargeFile& file : report.genisoimageLargeFiles.items)
        lines << QStringLiteral("large: ") + shown(file.path);
    for (const QByteArray& path : report.judged().invalidNames.items)
        lines << QStringLiteral("invalid: ") + shown(path);
    if (!report.judged().likelyCharsets.isEmpty())
        lines << QStringLiteral("likely: ") +
                     report.judged().likelyCharsets.join(QStringLiteral(" or "));
    for (const QByteArray& path : report.judged().beyondBmpNames.items)
        lines << QStringLiteral("beyond BMP: ") + shown(path);
    for (const NameClash& clash : report.judged().nameClashes.items) {
        QStringList names;
        for (const QByteArray& name : clash.names)
            names << shown(name);
        lines << QStringLiteral("clash: ") + names.join(QStringLiteral(" | ")) +
                     (clash.jolietName.isEmpty() ? QStringLiteral(" (same first 103 bytes)")
                                                 : QStringLiteral(" → ") + clash.jolietName) +
                     (clash.folder.isEmpty() ? QString()
                                             : QStringLiteral(" in ") + shown(clash.folder));
    }
    for (const UnstorableLink& link : report.genisoimageUnstorableLinks.items)
        lines << QStringLiteral("link target: %1 (%2 bytes)")
                     .arg(shown(link.path))
                     .arg(link.targetBytes);
    if (report.rrMovedClash())
        lines << QStringLiteral("rr_moved, deep: ") + shown(report.deepFolder);
    if (report.judged().labelBeyondBmp)
        lines << QStringLiteral("label beyond BMP");
    if (report.tooManyBlocks())
        lines << QStringLiteral("too many blocks");
    if (report.notEnoughSpace())
        lines << QStringLiteral("not enough space");
    for (const CheckedEntry& entry : report.unreadable.items)
        lines << QStringLiteral("unreadable: ") + shown(entry.path) +
                     (entry.kind == EntryKind::Folder ? QStringLiteral("/") : QString());
    for (const CheckedEntry& entry : report.privateEntries.items)
        lines << QStringLiteral("private: ") + shown(entry.path) +
                     (entry.kind == EntryKind::Folder ? QStringLiteral("/") : QString());
    for (const NameChange& change : report.judged().nameChanges.items)
        lines << QStringLiteral("change: ") + shown(change.path) + QStringLiteral(" → ") +
                     change.jolietName;
    for (const CheckedEntry& entry : report.specialEntries.items)
        lines << QStringLiteral("special: ") + shown(entry.path);
    if (report.labelChanged())
        lines << QStringLiteral("label: ") + report.judged().jolietLabel;
    for (const QByteArray& path : report.movedFolders.items)
        lines << QStringLiteral("moved: ") + shown(path);
    for (const LinkTargetChange& change : report.judged().linkTargetChanges.items)
        lines << QStringLiteral("target: %1: %2 → %3")
                     .arg(shown(change.path), shown(change.target), shown(change.storedTarget));
    for (const YearChange& change : report.judged().yearChanges.items)
        lines << QStringLiteral("year: %1 %2 → %3")
                     .arg(shown(change.path))
                     .arg(change.year)
                     .arg(change.storedYear);
    for (const CaseVariants& group : report.judged().caseVariants.items) {
        QStringList names;
        for (const QByteArray& name : group.names)
            names << shown(name);
        lines << QStringLiteral("case: ") + names.join(QStringLiteral(" | ")) +
                     (group.folder.isEmpty() ? QString()
                                             : QStringLiteral(" in ") + shown(group.folder));
    }
    return lines;
}

// A real tree on disk, walked the way the program's walker reports it.
QList<WalkedFolder> walkDisk(const QByteArray& root)
{
    QList<WalkedFolder> folders;
    const std::function<void(const QByteArray&, int)> walk = [&](const QByteArray& relative,
                                                                 int depth) {
        const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
        DIR* directory = ::opendir(path.constData());
        if (!directory)
            return;
        WalkedFolder folder{relative, depth, {}};
        while (const dirent* item = ::readdir(directory)) {
            const QByteArray name(item->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat status;
            if (::fstatat(dirfd(directory), item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            WalkedEntry entry{name, EntryKind::Unknown};
            if (S_ISREG(status.st_mode)) {
                entry.kind = EntryKind::RegularFile;
                entry.size = status.st_size;
                entry.links = quint32(status.st_nlink);
                entry.device = status.st_dev;
                entry.inode = status.st_ino;
            } else if (S_ISDIR(status.st_mode)) {
                entry.kind = EntryKind::Folder;
            } else if (S_ISLNK(status.st_mode)) {
                entry.kind = EntryKind::Symlink;
                char target[PATH_MAX];
                const ssize_t length =
                    ::readlinkat(dirfd(directory), item->d_name, target, sizeof target);
                entry.linkTarget = QByteArray(target, std::max<ssize_t>(length, 0));
            } else if (S_ISFIFO(status.st_mode)) {
                entry.kind = EntryKind::Fifo;
            } else if (S_ISSOCK(status.st_mode)) {
                entry.kind = EntryKind::Socket;
            } else if (S_ISCHR(status.st_mode)) {
                entry.kind = EntryKind::CharDevice;
            } else if (S_ISBLK(status.st_mode)) {
                entry.kind = EntryKind::BlockDevice;
            }
            folder.entries.append(entry);
        }
        ::closedir(directory);
        folders.append(folder);
        for (const WalkedEntry& entry : std::as_const(folders.last().entries)) {
            if (entry.kind == EntryKind::Folder)
                walk(relative.isEmpty() ? entry.name : relative + '/' + entry.name, depth + 1);
        }
    };
    walk({}, 0);
    return folders;
}

void makeFile(const QByteArray& path, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", path.constData());
    const QByteArray contents(size, 'x');
    const bool written = ::write(fd, contents.constData(), size_t(size)) == size;
    ::close(fd);
    if (!written)
        qFatal("cannot write %s", path.constData());
}

void makeFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0755) != 0)
        qFatal("cannot create %s", path.constData());
}

void makeLink(const QByteArray& target, const QByteArray& path)
{
    if (::symlink(target.constData(), path.constData()) != 0)
        qFatal("cannot create the link %s", path.constData());
}

// "a/b/c" from its pieces' lengths, each piece of one letter.
QByteArray pathOfPieces(std::initializer_list<int> lengths)
{
    QByteArrayList pieces;
    for (const int length : lengths)
        pieces.append(QByteArray(length, 'c'));
    return pieces.join('/');
}

// Sets a file's or folder's modification time, not following a link.
void setModified(const QByteArray& path, const QDateTime& time)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(time.toSecsSinceEpoch()), 0}};
    if (::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot date %s", path.constData());
}

// Runs the embedded builder the way a build does, into image.
void buildImage(const QByteArray& folder, const QString& image)
{
    const BuilderPayload payload(imageBuilder(BuilderKind::Genisoimage));
    QProcess builder;
    builder.setProcessEnvironment(payload.builderEnvironment());
    builder.setWorkingDirectory(payload.directory());
    builder.start(payload.builderPath(),
                  {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-joliet-long"),
                   QStringLiteral("-jcharset"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                   QStringLiteral("-r"), QStringLiteral("-V"), QStringLiteral("T"),
                   QStringLiteral("-o"), image, QFile::decodeName(folder + '/')});
    QVERIFY(builder.waitForFinished(120'000));
    QCOMPARE(builder.exitCode(), 0);
}

// A fixture for the size estimate: lays itself out below root.
using Fixture = std::function<void(const QByteArray& root)>;

} // namespace

Q_DECLARE_METATYPE(Tree)
Q_DECLARE_METATYPE(BuilderKind)
Q_DECLARE_METATYPE(Fixture)

class TestFolderCheck : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void eachBuilder_data();
    void eachBuilder();
    void namesDatesAndPathsOfEachBuilder_data();
    void namesDatesAndPathsOfEachBuilder();
    void notesOfXorriso();
    void linkTargets_data();
    void linkTargets();
    void linkTargetsAgreeWithTheBuilder_data();
    void linkTargetsAgreeWithTheBuilder();
    void clashesAgreeWithTheBuilder_data();
    void clashesAgreeWithTheBuilder();
    void spaceCheckUsesTheEstimate();
    void likelyCharsets_data();
    void likelyCharsets();
    void displayedNames_data();
    void displayedNames();
    void sameReportFromAnyThreadsInAnyOrder();
    void keepsTheFirstFindingsInPathOrder();
    void refusalText();
    void refusalBoxFitsTheScreen();
    void buildQuestionText();
    void longListsAreCappedInTheDetails();
    void privateEntriesOnDisk_data();
    void privateEntriesOnDisk();
    void unreadableFolderCountsOnce_data();
    void unreadableFolderCountsOnce();
    void notesText_data();
    void notesText();
    void notesAgreeWithTheBuilder();
    void textsInEachLanguage_data();
    void textsInEachLanguage();
    void estimateStaysBelowTheBuilder_data();
    void estimateStaysBelowTheBuilder();
};

void TestFolderCheck::rules_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QStringList>("expected");

    const auto file = [](const QByteArray& path, qint64 size = 1) {
        return TreeEntry{path, EntryKind::RegularFile, size};
    };
    const auto folder = [](const QByteArray& path) {
        return TreeEntry{path, EntryKind::Folder};
    };
    const QString utf8 = QStringLiteral("UTF-8");
    const QString label = QStringLiteral("Image ISO");
    const QByteArray units103(103, 'a');
    QByteArray sevenDeep = "d1/d2/d3/d4/d5/d6/d7";
    const QByteArray eightDeep = sevenDeep + "/d8";

    QTest::newRow("clean tree") << utf8 << label
                                << Tree{file("a.txt"), file("dir/b.txt"), folder("empty")}
                                << QStringList{};
    QTest::newRow("file of 4,294,967,295 bytes")
        << utf8 << label << Tree{file("video/big.bin", 4'294'967'295), file("small")}
        << QStringList{"large: video/big.bin"};
    QTest::newRow("file of 4,294,967,294 bytes")
        << utf8 << label << Tree{file("big.bin", 4'294'967'294)} << QStringList{};
    QTest::newRow("Latin-1 name with UTF-8")
        << utf8 << label << Tree{file("caf\xe9.txt"), file("ok.txt")}
        << QStringList{"invalid: caf\\xE9.txt", "likely: iso8859-1 or CP1252"};
    QTest::newRow("invalid folder name and what lies in it")
        << utf8 << label << Tree{file("\xc9t\xe9/r\xe9sum\xe9.doc")}
        << QStringList{"invalid: \\xC9t\\xE9", "invalid: \\xC9t\\xE9/r\\xE9sum\\xE9.doc",
                       "likely: iso8859-1 or CP1252"};
    QTest::newRow("accented UTF-8 name with UTF-8")
        << utf8 << label << Tree{file("caf\xc3\xa9.txt")} << QStringList{};
    QTest::newRow("emoji with UTF-8") << utf8 << label << Tree{file("smile\xf0\x9f\x98\x80.txt")}
                                      << QStringList{"beyond BMP: smile😀.txt"};
    QTest::newRow("byte unassigned in CP1252") << "CP1252" << label << Tree{file("x\x81y")}
                                               << QStringList{"invalid: x\\x81y", "likely: CP850"};
    QTest::newRow("names the mapping makes one")
        << utf8 << label << Tree{file("docs/a*b"), file("docs/a?b"), file("docs/a_c")}
        << QStringList{"clash: a*b | a?b → a_b in docs", "change: docs/a*b → a_b",
                       "change: docs/a?b → a_b"};
    QTest::newRow("a mapped name meets an existing one")
        << utf8 << label << Tree{file("a:b"), file("a_b")}
        << QStringList{"clash: a:b | a_b → a_b", "change: a:b → a_b"};
    QTest::newRow("names the cut makes one")
        << utf8 << label << Tree{file(units103 + "1"), file(units103 + "2"), file(units103 + "3")}
        << QStringList{"clash: " + QString(units103 + "1 | " + units103 + "2 | " + units103 +
                                           "3 → " + units103),
                       "change: " + QString(units103 + "1 → " + units103),
                       "change: " + QString(units103 + "2 → " + units103),
                       "change: " + QString(units103 + "3 → " + units103)};
    QTest::newRow("103 units differing in the last")
        << utf8 << label << Tree{file(units103.first(102) + "1"), file(units103.first(102) + "2")}
        << QStringList{};
    const QByteArray zhe51 = QString(51, u'Ж').toUtf8();
    QTest::newRow("names sharing their first 103 bytes")
        << utf8 << label << Tree{file(zhe51 + "xa"), file(zhe51 + "xb")}
        << QStringList{"clash: " + QString::fromUtf8(zhe51 + "xa | " + zhe51 + "xb") +
                       " (same first 103 bytes)"};
    QTest::newRow("a name of exactly 103 bytes and a longer one")
        << utf8 << label << Tree{file(zhe51 + "x"), file(zhe51 + "xb")}
        << QStringList{"clash: " + QString::fromUtf8(zhe51 + "x | " + zhe51 + "xb") +
                       " (same first 103 bytes)"};
    QTest::newRow("names differing in byte 103")
        << utf8 << label << Tree{file(zhe51 + "a"), file(zhe51 + "b")} << QStringList{};
    QTest::newRow("same mapped names in different folders")
        << utf8 << label << Tree{file("x/a*b"), file("y/a?b")}
        << QStringList{"change: x/a*b → a_b", "change: y/a?b → a_b"};
    QTest::newRow("rr_moved and a folder 8 deep")
        << utf8 << label << Tree{folder("rr_moved"), folder(eightDeep)}
        << QStringList{"rr_moved, deep: " + QString(eightDeep), "moved: " + QString(eightDeep)};
    QTest::newRow("file named rr_moved and a folder 8 deep")
        << utf8 << label << Tree{file("rr_moved"), folder(eightDeep + "/d9")}
        << QStringList{"rr_moved, deep: " + QString(eightDeep), "moved: " + QString(eightDeep)};
    QTest::newRow("rr_moved and folders 7 deep")
        << utf8 << label << Tree{folder("rr_moved"), file(sevenDeep + "/file")} << QStringList{};
    QTest::newRow("RR_MOVED and a folder 8 deep")
        << utf8 << label << Tree{folder("RR_MOVED"), folder(eightDeep)}
        << QStringList{"moved: " + QString(eightDeep)};
    QTest::newRow("rr_moved below the top")
        << utf8 << label << Tree{folder("d1/rr_moved"), folder(eightDeep)}
        << QStringList{"moved: " + QString(eightDeep)};
    QTest::newRow("unreadable folder 8 deep still counts")
        << utf8 << label
        << Tree{folder("rr_moved"), TreeEntry{eightDeep, EntryKind::Folder, 0, false}}
        << QStringList{"rr_moved, deep: " + QString(eightDeep), "unreadable: " + eightDeep + "/",
                       "moved: " + QString(eightDeep)};
    QTest::newRow("unreadable entries are asked about")
        << utf8 << label
        << Tree{TreeEntry{"secret.txt", EntryKind::RegularFile, 5, false},
                TreeEntry{"private", EntryKind::Folder, 0, false}, file("open.txt")}
        << QStringList{"unreadable: private/", "unreadable: secret.txt"};
    QTest::newRow("an unreadable file's size does not matter")
        << utf8 << label << Tree{TreeEntry{"big.bin", EntryKind::RegularFile, 5'000'000'000, false}}
        << QStringList{"unreadable: big.bin"};
    QTest::newRow("an unreadable file's name does not matter")
        << utf8 << label
        << Tree{TreeEntry{"caf\xe9", EntryKind::RegularFile, 5, false},
                TreeEntry{"a*b", EntryKind::RegularFile, 5, false}, file("a?b")}
        << QStringList{"unreadable: a*b", "unreadable: caf\\xE9", "change: a?b → a_b"};
    // The image makes everything readable by everyone: what others may not read on disk is
    // asked about, a private folder named alone.
    const auto withMode = [](const QByteArray& path, EntryKind kind, mode_t permissions,
                             bool readable = true) {
        TreeEntry entry{path, kind, 1, readable};
        entry.permissions = permissions;
        return entry;
    };
    const EntryKind regular = EntryKind::RegularFile;
    const EntryKind dir = EntryKind::Folder;
    QTest::newRow("private: file 0600") << utf8 << label << Tree{withMode("id_rsa", regular, 0600)}
                                        << QStringList{"private: id_rsa"};
    QTest::newRow("private: file 0640")
        << utf8 << label << Tree{withMode("etc/shadow", regular, 0640)}
        << QStringList{"private: etc/shadow"};
    QTest::newRow("private: file 0644 and 0604 are not")
        << utf8 << label << Tree{withMode("passwd", regular, 0644), withMode("odd", regular, 0604)}
        << QStringList{};
    QTest::newRow("private: folder 0700, named alone")
        << utf8 << label
        << Tree{withMode(".ssh", dir, 0700), withMode(".ssh/id_rsa", regular, 0600),
                withMode(".ssh/known_hosts", regular, 0644)}
        << QStringList{"private: .ssh/"};
    QTest::newRow("private: folder 0710")
        << utf8 << label
        << Tree{withMode("ssl/private", dir, 0710), withMode("ssl/private/key.pem", regular, 0640),
                withMode("ssl/certs", dir, 0755), withMode("ssl/certs/ca.pem", regular, 0644)}
        << QStringList{"private: ssl/private/"};
    QTest::newRow("private: folder 0711, entered but not listed by others")
        << utf8 << label << Tree{withMode("drop", dir, 0711), withMode("drop/note", regular, 0644)}
        << QStringList{"private: drop/"};
    QTest::newRow("private: folder 0755 is not, its private file is")
        << utf8 << label
        << Tree{withMode("docs", dir, 0755), withMode("docs/open", regular, 0644),
                withMode("docs/diary", regular, 0600)}
        << QStringList{"private: docs/diary"};
    QTest::newRow("private: entries deep below a private folder go with it")
        << utf8 << label
        << Tree{withMode("home", dir, 0700), withMode("home/deep", dir, 0755),
                withMode("home/deep/inner", dir, 0700),
                withMode("home/deep/inner/key", regular, 0600),
                withMode("home/deep/inner/x", regular, 0644)}
        << QStringList{"private: home/"};
    QTest::newRow("private: an empty private folder holds nothing to tell")
        << utf8 << label << Tree{withMode("empty", dir, 0700)} << QStringList{};
    QTest::newRow("private: a link's own permissions do not count")
        << utf8 << label
        << Tree{withMode("link", EntryKind::Symlink, 0), withMode("pipe", EntryKind::Fifo, 0600)}
        << QStringList{"special: link", "special: pipe"};
    QTest::newRow("private: a file that cannot be read is left out, not private")
        << utf8 << label << Tree{withMode("locked", regular, 0600, false)}
        << QStringList{"unreadable: locked"};
    QTest::newRow("private: a folder that cannot be read is empty, not private")
        << utf8 << label << Tree{withMode("vault", dir, 0700, false)}
        << QStringList{"unreadable: vault/"};
    QTest::newRow("links and special files")
        << utf8 << label
        << Tree{TreeEntry{"link", EntryKind::Symlink}, TreeEntry{"pipe", EntryKind::Fifo},
                TreeEntry{"dev/socket", EntryKind::Socket},
                TreeEntry{"dev/tty", EntryKind::CharDevice},
                TreeEntry{"dev/disk", EntryKind::BlockDevice}}
        << QStringList{"special: dev/disk", "special: dev/socket", "special: dev/tty",
                       "special: link", "special: pipe"};
    QTest::newRow("link targets the image cannot hold")
        << utf8 << label
        << Tree{TreeEntry{"docs/long", EntryKind::Symlink, 0, true, QByteArray(348, 'a')},
                TreeEntry{"docs/link", EntryKind::Symlink, 0, true, QByteArray(347, 'a')}}
        << QStringList{"link target: docs/long (348 bytes)", "special: docs/link",
                       "special: docs/long"};
    QTest::newRow("special entries' names clash too")
        << utf8 << label << Tree{TreeEntry{"a*b", EntryKind::Symlink}, file("a_b")}
        << QStringList{"clash: a*b | a_b → a_b", "change: a*b → a_b", "special: a*b"};
    QTest::newRow("UTF-8 name read as iso8859-1")
        << "iso8859-1" << label << Tree{file("caf\xc3\xa9.txt"), file("plain.txt")}
        << QStringList{"change: café.txt → cafÃ©.txt"};
    QTest::newRow("Latin-1 name read as iso8859-1")
        << "iso8859-1" << label << Tree{file("caf\xe9.txt")} << QStringList{};
    QTest::newRow("control character and long name")
        << utf8 << label << Tree{file("tab\there"), file(units103 + "xyz")}
        << QStringList{"change: " + QString(units103 + "xyz → " + units103),
                       "change: tab\\x09here → tab_here"};
    QTest::newRow("label of 19 characters") << utf8 << "0123456789abcdefXYZ" << Tree{file("a")}
                                            << QStringList{"label: 0123456789abcdef"};
    QTest::newRow("label of 16 characters")
        << utf8 << "0123456789abcdef" << Tree{file("a")} << QStringList{};
    QTest::newRow("label with a reserved character")
        << utf8 << "Backup 1:2" << Tree{file("a")} << QStringList{"label: Backup 1_2"};
    QTest::newRow("label with an emoji")
        << utf8 << "Photos 😀" << Tree{file("a")} << QStringList{"label beyond BMP"};
    QTest::newRow("charset the builder does not know")
        << "MuleLao-1" << label << Tree{file("a")} << QStringList{"unknown charset"};
    // Notes for the success box.
    QByteArray twentyDeep = eightDeep;
    for (int i = 9; i <= 21; ++i)
        twentyDeep += "/d" + QByteArray::number(i);
    QTest::newRow("folders moved into rr_moved: 8, 14 and 20 deep")
        << utf8 << label << Tree{folder(twentyDeep), folder("e1/e2/e3/e4/e5/e6/e7/e8/e9")}
        << QStringList{"moved: " + QString(eightDeep),
                       "moved: " + QString(eightDeep + "/d9/d10/d11/d12/d13/d14"),
                       "moved: " + QString(eightDeep + "/d9/d10/d11/d12/d13/d14/d15/d16/d17/d18/"
                                                       "d19/d20"),
                       "moved: e1/e2/e3/e4/e5/e6/e7/e8"};
    const auto link = [](const QByteArray& path, const QByteArray& target) {
        return TreeEntry{path, EntryKind::Symlink, 0, true, target};
    };
    QTest::newRow("link targets' trailing slash")
        << utf8 << label << Tree{link("city", "Paris/"), link("two", "Lyon//"),  link("root", "/"),
                                 link("roots", "//"),    link("plain", "Paris"), link("dot", "./")}
        << QStringList{"special: city",
                       "special: dot",
                       "special: plain",
                       "special: root",
                       "special: roots",
                       "special: two",
                       "target: city: Paris/ → Paris",
                       "target: dot: ./ → ."};
    const auto dated = [](const QByteArray& path, int year, EntryKind kind) {
        TreeEntry entry{path, kind};
        // Mid-year, so that no time zone moves it to another year.
        entry.modified =
            QDateTime(QDate(year, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
        return entry;
    };
    TreeEntry unreadableDated = dated("secret", 2200, EntryKind::RegularFile);
    unreadableDated.readable = false;
    QTest::newRow("years the image cannot hold")
        << utf8 << label << Tree{dated("y1850", 1850, EntryKind::RegularFile),
                                 dated("y1899", 1899, EntryKind::RegularFile),
                                 dated("y1900", 1900, EntryKind::RegularFile),
                                 dated("y2155", 2155, EntryKind::RegularFile),
                                 dated("y2156", 2156, EntryKind::RegularFile),
                                 dated("y2200", 2200, EntryKind::RegularFile),
                                 dated("old/dir", 2300, EntryKind::Folder),
                                 dated("", 3000, EntryKind::Folder),
                                 dated("pipe", 1643, EntryKind::Fifo),
                                 unreadableDated}
        << QStringList{
               "unreadable: secret",        "special: pipe",           "year:  3000 → 1976",
               "year: old/dir 2300 → 2044", "year: pipe 1643 → 2155",  "year: y1850 1850 → 2106",
               "year: y1899 1899 → 2155",   "year: y2156 2156 → 1900", "year: y2200 2200 → 1944"};
    QTest::newRow("names that differ in letter case only")
        << utf8 << label
        << Tree{file("include/xt_CONNMARK.h"),
                file("include/xt_connmark.h"),
                file("include/other.h"),
                file("README"),
                folder("readme"),
                file("Readme"),
                file("x/README"),
                file("caf\xc3\xa9"),
                file("CAF\xc3\x89")}
        << QStringList{"case: CAFÉ | café", "case: README | Readme | readme",
                       "case: xt_CONNMARK.h | xt_connmark.h in include"};
    QTest::newRow("letter case told apart once mapped: a clash")
        << utf8 << label << Tree{file("a*b"), file("a?b"), file("A_B")}
        << QStringList{"clash: a*b | a?b → a_b", "change: a*b → a_b", "change: a?b → a_b",
                       "case: A_B | a*b | a?b"};
    Tree huge;
    for (int i = 0; i < 2100; ++i)
        huge.append(file("part" + QByteArray::number(i), MaxGenisoimageFileBytes));
    QTest::newRow("image past 2^32 blocks")
        << utf8 << label << huge << QStringList{"too many blocks"};
}

void TestFolderCheck::rules()
{
    QFETCH(QString, charset);
    QFETCH(QString, label);
    QFETCH(Tree, tree);
    QFETCH(QStringList, expected);

    const FolderCheckReport report = checked(tree, charset, label);
    QCOMPARE(findings(report), expected);
    const bool refuses = std::any_of(expected.begin(), expected.end(), [](const QString& line) {
        return !line.startsWith(QLatin1String("unreadable")) &&
               !line.startsWith(QLatin1String("private")) &&
               !line.startsWith(QLatin1String("change")) &&
               !line.startsWith(QLatin1String("special")) &&
               !line.startsWith(QLatin1String("label:")) &&
               !line.startsWith(QLatin1String("moved")) &&
               !line.startsWith(QLatin1String("target:")) &&
               !line.startsWith(QLatin1String("year")) && !line.startsWith(QLatin1String("case"));
    });
    QCOMPARE(report.refused(), refuses);
    QCOMPARE(refusalMessage(report).isEmpty(), !refuses);
    const bool asks = std::any_of(expected.begin(), expected.end(), [](const QString& line) {
        return line.startsWith(QLatin1String("unreadable")) ||
               line.startsWith(QLatin1String("private"));
    });
    QCOMPARE(report.asksQuestion(), asks);
    QCOMPARE(buildQuestion(report).isEmpty(), !asks);
}

// Where the builders' limits differ, the same folder judged for each: refused with the reason
// (a fragment of the box's text), or built.
void TestFolderCheck::eachBuilder_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QString>("refusal"); // empty: built

    const auto file = [](const QByteArray& path, qint64 size) {
        return TreeEntry{path, EntryKind::RegularFile, size};
    };
    const auto link = [](const QByteArray& path, const QByteArray& target) {
        return TreeEntry{path, EntryKind::Symlink, 0, true, target};
    };
    // Relative targets in pieces of 100 bytes and one of the rest.
    const auto target = [](qsizetype bytes) {
        QByteArray made;
        while (made.size() + 101 < bytes)
            made += QByteArray(100, 'q') + '/';
        return made + QByteArray(bytes - made.size(), 'r');
    };
    using enum BuilderKind;
    const QString xorrisoLink = QStringLiteral("1,024 bytes or more");
    QTest::newRow("link target of 1,023 bytes, xorriso")
        << Tree{link("l", target(1023))} << Xorriso << QString();
    QTest::newRow("link target of 1,024 bytes, xorriso")
        << Tree{link("l", target(1024))} << Xorriso << xorrisoLink;
    QTest::newRow("link target of 1,024 bytes, genisoimage")
        << Tree{link("l", target(1024))} << Genisoimage
        << QStringLiteral("a target the image cannot hold");
    QTest::newRow("link target piece of 256 bytes, xorriso")
        << Tree{link("l", QByteArray(256, 'p'))} << Xorriso
        << QStringLiteral("longer than 255 bytes");
    // In a subfolder 1.5.6 and 1.5.8 die of it more often than they refuse it: refused first.
    QTest::newRow("link target piece of 256 bytes in a subfolder, xorriso")
        << Tree{link("s/l", QByteArray(256, 'p'))} << Xorriso
        << QStringLiteral("longer than 255 bytes");
    QTest::newRow("link target piece of 255 bytes, xorriso")
        << Tree{link("l", QByteArray(255, 'p'))} << Xorriso << QString();
    const QString genisoimageSize = QStringLiteral("too large for the image builder genisoimage");
    const QString xorrisoSize = QStringLiteral("too large for the image builder xorriso");
    QTest::newRow("file of 429,496,524,800 bytes, xorriso")
        << Tree{file("big", MaxXorrisoFileBytes)} << Xorriso << QString();
    QTest::newRow("file of 429,496,524,801 bytes, xorriso")
        << Tree{file("big", MaxXorrisoFileBytes + 1)} << Xorriso << xorrisoSize;
    QTest::newRow("file of 429,496,524,801 bytes, genisoimage")
        << Tree{file("big", MaxXorrisoFileBytes + 1)} << Genisoimage << genisoimageSize;
    QTest::newRow("file of 4 GiB, genisoimage")
        << Tree{file("big", MaxGenisoimageFileBytes + 1)} << Genisoimage << genisoimageSize;
    QTest::newRow("file of 4 GiB, xorriso")
        << Tree{file("big", MaxGenisoimageFileBytes + 1)} << Xorriso << QString();
}

void TestFolderCheck::eachBuilder()
{
    QFETCH(Tree, tree);
    QFETCH(BuilderKind, builder);
    QFETCH(QString, refusal);

    FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), QStringLiteral("T"));
    report.judgeFor(builder);
    QCOMPARE(report.refused(), !refusal.isEmpty());
    const QString text = refusalMessage(report).text;
    QVERIFY2(refusal.isEmpty() ? text.isEmpty() : text.contains(refusal), qPrintable(text));
}

// What differs between the builders in the Joliet tree, the dates and the paths they read,
// judged for one builder alone. folderBytes: the length of the checked folder's own path.
void TestFolderCheck::namesDatesAndPathsOfEachBuilder_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<qsizetype>("folderBytes");
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("refused");

    using enum BuilderKind;
    const auto dated = [](const QByteArray& path, int year) {
        TreeEntry entry{path};
        entry.modified =
            QDateTime(QDate(year, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
        return entry;
    };
    const QByteArray a150(150, 'a');
    const QString a100(100, u'a');
    QTest::newRow("long name with an extension, genisoimage")
        << Tree{{a150 + ".txt"}} << qsizetype(5) << Genisoimage
        << QStringList{"change: " + a150 + ".txt → " + QString(103, u'a')} << false;
    QTest::newRow("long name with an extension, xorriso")
        << Tree{{a150 + ".txt"}} << qsizetype(5) << Xorriso
        << QStringList{"change: " + a150 + ".txt → " + a100 + ".txt"} << false;
    QTest::newRow("emoji, genisoimage")
        << Tree{{"e\xf0\x9f\x98\x80x.txt"}} << qsizetype(5) << Genisoimage
        << QStringList{u"beyond BMP: e😀x.txt"_s} << true;
    QTest::newRow("emoji, xorriso") << Tree{{"e\xf0\x9f\x98\x80x.txt"}} << qsizetype(5) << Xorriso
                                    << QStringList{u"change: e😀x.txt → e_x.txt"_s} << false;
    QTest::newRow("emoji and _ alike, xorriso")
        << Tree{{"x\xf0\x9f\x98\x80"}, {"x_"}} << qsizetype(5) << Xorriso
        << QStringList{u"clash: x_ | x😀 → x_"_s, u"change: x😀 → x_"_s} << true;
    QTest::newRow("DEL, genisoimage") << Tree{{"del\x7f"}} << qsizetype(5) << Genisoimage
                                      << QStringList{"change: del\\x7F → del_"} << false;
    QTest::newRow("DEL, xorriso") << Tree{{"del\x7f"}} << qsizetype(5) << Xorriso << QStringList{}
                                  << false;
    // A link is not in xorriso's Joliet tree: its name changes nothing there.
    const TreeEntry colonLink{"a:b", EntryKind::Symlink, 0, true, "target"};
    QTest::newRow("link named a:b beside a_b, genisoimage")
        << Tree{colonLink, {"a_b"}} << qsizetype(5) << Genisoimage
        << QStringList{"clash: a:b | a_b → a_b", "change: a:b → a_b", "special: a:b"} << true;
    QTest::newRow("link named a:b beside a_b, xorriso")
        << Tree{colonLink, {"a_b"}} << qsizetype(5) << Xorriso << QStringList{"special: a:b"}
        << false;
    // Both cut at 103: genisoimage's sort also compares the first 103 bytes alone.
    QTest::newRow("alike in the first 103 bytes, genisoimage")
        << Tree{{QByteArray(103, 'n') + ".a"}, {QByteArray(103, 'n') + ".b"}} << qsizetype(5)
        << Genisoimage
        << QStringList{"clash: " + QString(103, u'n') + ".a | " + QString(103, u'n') + ".b → " +
                           QString(103, u'n'),
                       "change: " + QString(103, u'n') + ".a → " + QString(103, u'n'),
                       "change: " + QString(103, u'n') + ".b → " + QString(103, u'n')}
        << true;
    QTest::newRow("alike in the first 103 bytes, xorriso")
        << Tree{{QByteArray(103, 'n') + ".a"}, {QByteArray(103, 'n') + ".b"}} << qsizetype(5)
        << Xorriso
        << QStringList{"change: " + QString(103, u'n') + ".a → " + QString(102, u'n') + ".a",
                       "change: " + QString(103, u'n') + ".b → " + QString(102, u'n') + ".b"}
        << false;
    QTest::newRow("years, genisoimage")
        << Tree{dated("new", 2200), dated("old", 1850)} << qsizetype(5) << Genisoimage
        << QStringList{"year: new 2200 → 1944", "year: old 1850 → 2106"} << false;
    QTest::newRow("years, xorriso")
        << Tree{dated("new", 2200), dated("old", 1850)} << qsizetype(5) << Xorriso
        << QStringList{"year: new 2200 → 2155", "year: old 1850 → 1900"} << false;
    // The folder's path, '/', the path inside.
    const QByteArray f100(100, 'f');
    for (const BuilderKind builder : {Genisoimage, Xorriso}) {
        const QString name = builderKindName(builder);
        QTest::newRow(qPrintable("file path of 4,095 bytes, " + name))
            << Tree{{f100}} << qsizetype(4095 - 101) << builder << QStringList{} << false;
        QTest::newRow(qPrintable("file path of 4,096 bytes, " + name))
            << Tree{{f100}} << qsizetype(4096 - 101) << builder
            << QStringList{"long path: " + QString(100, u'f') + " (4096 bytes)"} << true;
        QTest::newRow(qPrintable("folder path of 4,092 bytes, " + name))
            << Tree{{"d", EntryKind::Folder}} << qsizetype(4092 - 2) << builder << QStringList{}
            << false;
    }
    QTest::newRow("folder path of 4,093 bytes, genisoimage")
        << Tree{{"d", EntryKind::Folder}} << qsizetype(4093 - 2) << Genisoimage
        << QStringList{"long path: d/ (4093 bytes)"} << true;
    QTest::newRow("folder path of 4,095 bytes, xorriso")
        << Tree{{"d", EntryKind::Folder}} << qsizetype(4095 - 2) << Xorriso << QStringList{}
        << false;
}

void TestFolderCheck::namesDatesAndPathsOfEachBuilder()
{
    QFETCH(Tree, tree);
    QFETCH(qsizetype, folderBytes);
    QFETCH(BuilderKind, builder);
    QFETCH(QStringList, expected);
    QFETCH(bool, refused);

    const Charset charset(QStringLiteral("UTF-8"));
    FolderCheck check(charset, {builder}, "/" + QByteArray(folderBytes - 1, 'p'));
    for (const WalkedFolder& folder : walkedFolders(tree))
        check.addFolder(folder);
    FolderCheckReport report = check.report(QStringLiteral("T"), "T", PlentyOfSpace);
    QVERIFY(report.refusedFor(builder) == refused);
    QVERIFY(report.refusedFor(builder == BuilderKind::Genisoimage ? BuilderKind::Xorriso
                                                                  : BuilderKind::Genisoimage));
    report.judgeFor(builder);
    QStringList lines = findings(report);
    for (const LongPath& path : report.judged().longPaths.items)
        lines << QStringLiteral("long path: %1%2 (%3 bytes)")
                     .arg(displayLocalName(path.path),
                          path.kind == EntryKind::Folder ? QStringLiteral("/") : QString())
                     .arg(path.bytes);
    QCOMPARE(lines, expected);
    const QString refusal = refusalMessage(report).text;
    QCOMPARE(refusal.isEmpty(), !refused);
}

// What the success box says of an image xorriso made, where it differs from genisoimage's.
void TestFolderCheck::notesOfXorriso()
{
    TreeEntry future{"plan", EntryKind::RegularFile};
    future.modified =
        QDateTime(QDate(2200, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    FolderCheckReport report = checked(
        Tree{{"l", EntryKind::Symlink}, {"p", EntryKind::Fifo}, {"e\xf0\x9f\x98\x80"}, future},
        QStringLiteral("UTF-8"), u"Photos 😀"_s);
    QVERIFY(report.refusedFor(BuilderKind::Genisoimage));
    report.judgeFor(BuilderKind::Xorriso);
    QVERIFY(!report.refused());
    const CheckMessage notes = successNotes(report);
    QCOMPARE(
        notes.text,
        QStringLiteral(
            "1 name differs, 2 links or special files are missing and the volume name "
            "reads \"Photos _\" in the Joliet tree (what Windows shows).\n"
            "1 date before 1900 or after 2155 is stored as the nearest date the image holds: 1 "
            "January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC)."));
    QVERIFY2(notes.details.contains(QStringLiteral(
                 "Links and special files, not in the Joliet tree (what Windows shows) (2):\n"
                 "l (symbolic link)\n"
                 "p (FIFO)")),
             qPrintable(notes.details));
    QVERIFY2(notes.details.contains(u"e😀 → e_"_s), qPrintable(notes.details));
    QVERIFY2(notes.details.contains(QStringLiteral("plan (2200 → 2155)")),
             qPrintable(notes.details));
}

// The builder cuts a link's target into records of its pieces (2 bytes each, plus the bytes of
// a piece other than "." and ".."): first into the link's directory record, 110 bytes less the
// name's for them and their 5-byte head, then into one entry of at most 255 bytes. The rows
// meet each turn of that rule at its edge.
void TestFolderCheck::linkTargets_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("refused");

    const QByteArray name90(90, 'n');
    const QByteArray name91(91, 'n');
    QTest::newRow("one piece, 4-byte name: 347 bytes")
        << QByteArray("link") << QByteArray(347, 'a') << false;
    QTest::newRow("one piece, 4-byte name: 348 bytes")
        << QByteArray("link") << QByteArray(348, 'a') << true;
    QTest::newRow("name counted in bytes: 347")
        << QByteArray("\xc3\xa9\xc3\xa9") << QByteArray(347, 'a') << false;
    QTest::newRow("name counted in bytes: 348")
        << QByteArray("\xc3\xa9\xc3\xa9") << QByteArray(348, 'a') << true;
    QTest::newRow("90-byte name: 261 bytes") << name90 << QByteArray(261, 'a') << false;
    QTest::newRow("90-byte name: 262 bytes") << name90 << QByteArray(262, 'a') << true;
    QTest::newRow("91-byte name, nothing in the record: 248 bytes")
        << name91 << QByteArray(248, 'a') << false;
    QTest::newRow("91-byte name, nothing in the record: 249 bytes")
        << name91 << QByteArray(249, 'a') << true;
    QTest::newRow("255-byte piece, short name")
        << QByteArray("link") << QByteArray(255, 'a') << false;
    QTest::newRow("255-byte piece, 91-byte name") << name91 << QByteArray(255, 'a') << true;
    QTest::newRow("5 bytes left keep out a 1-byte piece")
        << QByteArray("link") << QByteArray(94, 'b') + "/c/" + QByteArray(245, 'd') << false;
    QTest::newRow("5 bytes left keep out a 1-byte piece, one more byte")
        << QByteArray("link") << QByteArray(94, 'b') + "/c/" + QByteArray(246, 'd') << true;
    QTest::newRow("2 bytes left take a \".\"")
        << QByteArray("link") << QByteArray(97, 'b') + "/./" + QByteArray(248, 'd') << false;
    QTest::newRow("1 byte left does not")
        << QByteArray("link") << QByteArray(98, 'b') + "/./" + QByteArray(248, 'd') << true;
    QTest::newRow("a cut leaving \".\"")
        << QByteArray("link") << QByteArray(99, 'x') + "./" + QByteArray(246, 'd') << false;
    QTest::newRow("a cut leaving one letter")
        << QByteArray("link") << QByteArray(99, 'x') + "a/" + QByteArray(246, 'd') << true;
    QTest::newRow("a trailing / costs nothing")
        << QByteArray("link") << QByteArray(347, 'a') + '/' << false;
    QTest::newRow("a leading / costs 2 bytes: 346")
        << QByteArray("link") << '/' + QByteArray(345, 'a') << false;
    QTest::newRow("a leading / costs 2 bytes: 347")
        << QByteArray("link") << '/' + QByteArray(346, 'a') << true;
    QTest::newRow("an empty piece costs 2 bytes") << name91 << QByteArray(244, 'a') + "//b" << true;
    QTest::newRow("without it") << name91 << QByteArray(244, 'a') + "/b" << false;
    QTest::newRow("175 times ../, 524 bytes")
        << QByteArray("link") << QByteArray("../").repeated(175) << false;
    QTest::newRow("176 times ../") << QByteArray("link") << QByteArray("../").repeated(176) << true;
    QTest::newRow("4,095 bytes") << QByteArray("link") << QByteArray(4095, 'a') << true;
    QTest::newRow("short") << QByteArray("link") << QByteArray("../lib/libfoo.so.1") << false;
    QTest::newRow("335 bytes of 17 pieces")
        << QByteArray("link")
        << pathOfPieces({16, 36, 25, 27, 9, 24, 23, 24, 14, 1, 17, 28, 4, 35, 14, 1, 20}) + "e"
        << true;
    QByteArray segments;
    for (int i = 1; i <= 32; ++i)
        segments += "segment" + QByteArray::number(i).rightJustified(2, '0') + '/';
    QTest::newRow("32 segments") << QByteArray("link") << segments + "end" << true;
}

void TestFolderCheck::linkTargets()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, target);
    QFETCH(bool, refused);

    const FolderCheckReport report =
        checked({TreeEntry{"folder/" + name, EntryKind::Symlink, 0, true, target}},
                QStringLiteral("UTF-8"), {});
    QCOMPARE(report.refused(), refused);
    QCOMPARE(report.genisoimageUnstorableLinks.count, qint64(refused ? 1 : 0));
    if (refused) {
        QCOMPARE(report.genisoimageUnstorableLinks.items.first().path, "folder/" + name);
        QCOMPARE(report.genisoimageUnstorableLinks.items.first().targetBytes, target.size());
    }
}

void TestFolderCheck::linkTargetsAgreeWithTheBuilder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("target");

    // Refused links whose builder runs end in a broken image, but for two that show it
    // never ending (each waits out the timeout).
    const QByteArray name91(91, 'n');
    QTest::newRow("347 bytes") << QByteArray("link") << QByteArray(347, 'a');
    QTest::newRow("348 bytes") << QByteArray("link") << QByteArray(348, 'a');
    QTest::newRow("91-byte name, 248 bytes") << name91 << QByteArray(248, 'a');
    QTest::newRow("91-byte name, 250 bytes") << name91 << QByteArray(250, 'a');
    QTest::newRow("a cut leaving \".\"")
        << QByteArray("link") << QByteArray(99, 'x') + "./" + QByteArray(246, 'd');
    QTest::newRow("175 times ../") << QByteArray("link") << QByteArray("../").repeated(175);
    QTest::newRow("177 times ../") << QByteArray("link") << QByteArray("../").repeated(177);
    QTest::newRow("335 bytes of 17 pieces")
        << QByteArray("link")
        << pathOfPieces({16, 36, 25, 27, 9, 24, 23, 24, 14, 1, 17, 28, 4, 35, 14, 1, 20}) + "e";
}

// A link the check accepts is written whole; one it refuses is broken in the image, or the
// builder never ends.
void TestFolderCheck::linkTargetsAgreeWithTheBuilder()
{
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("this build does not embed genisoimage, whose limits this test checks");
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, target);

    QTemporaryDir work;
    const QByteArray tree = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(tree);
    makeLink(target, tree + '/' + name);
    FolderCheck check(Charset(QStringLiteral("UTF-8")));
    for (const WalkedFolder& folder : walkDisk(tree))
        check.addFolder(folder);
    const bool refused = check.report({}, {}, -1).genisoimageUnstorableLinks.count == 1;

    const QString image = work.filePath(QStringLiteral("image.iso"));
    const BuilderPayload payload(imageBuilder(BuilderKind::Genisoimage));
    QProcess builder;
    builder.setProcessEnvironment(payload.builderEnvironment());
    builder.setWorkingDirectory(payload.directory());
    builder.start(payload.builderPath(),
                  {QStringLiteral("-J"), QStringLiteral("-joliet-long"),
                   QStringLiteral("-jcharset"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                   QStringLiteral("-r"), QStringLiteral("-V"), QStringLiteral("T"),
                   QStringLiteral("-o"), image, QFile::decodeName(tree + '/')});
    if (!builder.waitForFinished(5'000)) {
        builder.kill();
        builder.waitForFinished();
        QVERIFY2(refused, "the builder hangs on a link the check accepts");
        return;
    }
    QCOMPARE(builder.exitCode(), 0);
    // isoinfo shows the target as written, less its trailing '/'.
    const QByteArray listing = TestSupport::isoinfo(
        {QStringLiteral("-R"), QStringLiteral("-l"), QStringLiteral("-i"), image});
    const QByteArray shown = recordedLinkTarget(target, FinalLinkSlash::Dropped).toByteArray();
    const bool whole =
        listing.contains(" " + name + " -> " + shown + '\n') && !listing.contains("BAD");
    QCOMPARE(whole, !refused);
}

void TestFolderCheck::clashesAgreeWithTheBuilder_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<bool>("clash");
    QTest::addColumn<bool>("builderAborts");

    const QByteArray a102(102, 'a');
    const QByteArray zhe51 = QString(51, u'Ж').toUtf8();
    QTest::newRow("mapped to one name") << QByteArrayList{"a*b", "a?b"} << true << false;
    QTest::newRow("cut to one name") << QByteArrayList{a102 + "a1", a102 + "a2"} << true << true;
    QTest::newRow("same first 103 bytes")
        << QByteArrayList{zhe51 + "xa", zhe51 + "xb"} << true << true;
    QTest::newRow("exactly 103 bytes and longer")
        << QByteArrayList{zhe51 + "x", zhe51 + "xb"} << true << true;
    QTest::newRow("differing in byte 103")
        << QByteArrayList{zhe51 + "a", zhe51 + "b"} << false << false;
    QTest::newRow("103 units differing in the last")
        << QByteArrayList{a102 + "1", a102 + "2"} << false << false;
}

void TestFolderCheck::clashesAgreeWithTheBuilder()
{
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("this build does not embed genisoimage, whose limits this test checks");
    QFETCH(QByteArrayList, names);
    QFETCH(bool, builderAborts);

    Tree tree;
    for (const QByteArray& name : std::as_const(names))
        tree.append({name});
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), {});
    QTEST(report.judged().nameClashes.count == 1, "clash");

    QTemporaryDir work;
    for (const QByteArray& name : std::as_const(names))
        TestSupport::writeFile(work.filePath(QStringLiteral("tree/") + QString::fromUtf8(name)),
                               {});
    const QString image = work.filePath(QStringLiteral("image.iso"));
    const BuilderPayload payload(imageBuilder(BuilderKind::Genisoimage));
    QProcess builder;
    builder.setProcessEnvironment(payload.builderEnvironment());
    builder.setWorkingDirectory(payload.directory());
    builder.start(payload.builderPath(),
                  {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-joliet-long"),
                   QStringLiteral("-jcharset"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                   QStringLiteral("-r"), QStringLiteral("-o"), image,
                   work.filePath(QStringLiteral("tree/"))});
    QVERIFY(builder.waitForFinished(120'000));
    QCOMPARE(builder.exitCode() != 0, builderAborts);
    if (report.judged().nameClashes.count == 1 && !builderAborts) {
        // The builder wrote the same Joliet name twice.
        const QByteArray listing = TestSupport::isoinfo(
            {QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-i"), image});
        const QByteArray shared = report.judged().nameClashes.items.first().jolietName.toLatin1();
        QCOMPARE(listing.count("]  " + shared + " \n"), names.size());
    }
}

void TestFolderCheck::spaceCheckUsesTheEstimate()
{
    const Tree tree{{"data.bin", EntryKind::RegularFile, 10'000'000},
                    {"dir/a", EntryKind::RegularFile, 5}};
    const FolderCheckReport unknown = checked(tree, QStringLiteral("UTF-8"), {}, -1);
    QVERIFY(!unknown.refused());
    const qint64 needed = unknown.estimatedBytes();
    QVERIFY(needed > 10'000'000);
    QVERIFY(!checked(tree, QStringLiteral("UTF-8"), {}, needed).refused());
    const FolderCheckReport tight = checked(tree, QStringLiteral("UTF-8"), {}, needed - 1);
    QVERIFY(tight.notEnoughSpace());
    QVERIFY(refusalMessage(tight).text.contains(QLocale(QLocale::English).toString(needed - 1)));
}

void TestFolderCheck::likelyCharsets_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("likely");

    QTest::newRow("Latin-1 accents") << QByteArrayList{"caf\xe9", "M\xfcller",
                                                       "Gr\xf6\xdf"
                                                       "e"}
                                     << "UTF-8" << QStringList{"iso8859-1", "CP1252"};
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
    QTest::newRow("noise") << QByteArrayList{"x\x80\x81"} << "UTF-8" << QStringList{};
}

void TestFolderCheck::likelyCharsets()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QString, chosen);
    QTEST(likelyNameCharsets(names, Charset(chosen)), "likely");
}

void TestFolderCheck::displayedNames_data()
{
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QString>("shown");

    QTest::newRow("valid UTF-8") << QByteArray("r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac")
                                 << u"résumé €"_s;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9") << "caf\\xE9";
    QTest::newRow("cut short") << QByteArray("a\xe2\x82") << "a\\xE2\\x82";
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << "\\xC0\\xAF";
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << "\\xED\\xA0\\x80";
    QTest::newRow("line break") << QByteArray("two\nlines") << "two\\x0Alines";
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << u"😀"_s;
}

void TestFolderCheck::displayedNames()
{
    QFETCH(QByteArray, local);
    QTEST(displayLocalName(local), "shown");
    QCOMPARE(isValidUtf8(local),
             !displayLocalName(local).contains(QLatin1String("\\x")) || local.contains('\n'));
}

void TestFolderCheck::sameReportFromAnyThreadsInAnyOrder()
{
    // Problems of every kind spread over many folders.
    Tree tree;
    for (int i = 0; i < 300; ++i) {
        const QByteArray folder = "f" + QByteArray::number(i % 37) + "/g" + QByteArray::number(i);
        tree.append({folder + "/a*" + QByteArray::number(i)});
        tree.append({folder + "/a?" + QByteArray::number(i)});
        tree.append({folder + "/caf\xe9" + QByteArray::number(i)});
        tree.append({folder + "/big", EntryKind::RegularFile, qint64(5) << 30});
        tree.append({folder + "/link", EntryKind::Symlink});
        tree.append({folder + "/secret", EntryKind::RegularFile, 1, false});
        tree.append({folder + "/data", EntryKind::RegularFile, i * 1000});
    }
    const QList<WalkedFolder> folders = walkedFolders(tree);
    const auto texts = [](const FolderCheck& check) {
        const FolderCheckReport report =
            check.report(QStringLiteral("A label of many letters"), "A label of many letters", -1);
        return QStringList{refusalMessage(report).text, refusalMessage(report).details,
                           buildQuestion(report).details, jolietNotes(report).details,
                           QString::number(report.estimatedBlocks)};
    };

    FolderCheck sequential(Charset(QStringLiteral("UTF-8")));
    for (const WalkedFolder& folder : folders)
        sequential.addFolder(folder);

    QList<WalkedFolder> shuffled = folders;
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    FolderCheck parallel(Charset(QStringLiteral("UTF-8")));
    std::vector<std::thread> workers;
    constexpr int Workers = 4;
    for (int w = 0; w < Workers; ++w) {
        workers.emplace_back([&, w] {
            for (qsizetype i = w; i < shuffled.size(); i += Workers)
                parallel.addFolder(shuffled.at(i));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    QCOMPARE(texts(parallel), texts(sequential));
}

void TestFolderCheck::keepsTheFirstFindingsInPathOrder()
{
    // More changed names than are kept, arriving last first.
    WalkedFolder folder;
    constexpr qsizetype Extra = 5;
    for (qsizetype i = FolderCheck::MaxListed + Extra - 1; i >= 0; --i)
        folder.entries.append(
            {"n" + QByteArray::number(i).rightJustified(6, '0') + "?", EntryKind::RegularFile, 1});
    FolderCheck check(Charset(QStringLiteral("UTF-8")));
    check.addFolder(folder);
    const FolderCheckReport report = check.report({}, {}, -1);
    QCOMPARE(report.judged().nameChanges.count, FolderCheck::MaxListed + Extra);
    QCOMPARE(report.judged().nameChanges.items.size(), FolderCheck::MaxListed);
    QCOMPARE(report.judged().nameChanges.items.first().path, QByteArray("n000000?"));
    QCOMPARE(report.judged().nameChanges.items.last().path, QByteArray("n009999?"));
    const CheckMessage notes = jolietNotes(report);
    QCOMPARE(notes.text, "10,005 names differ in the Joliet tree (what Windows shows).");
    // The details show the first MaxDetailItems of the kept ones, and count the rest.
    QCOMPARE(notes.details.count(QLatin1Char('\n')), 1 + 1 + MaxDetailItems);
    QVERIFY(notes.details.endsWith(QStringLiteral("… and 9,805 more, not listed")));
}

void TestFolderCheck::refusalText()
{
    const FolderCheckReport report = checked({{"docs/caf\xe9.txt"},
                                              {"docs/na\xefve.txt"},
                                              {"film.mkv", EntryKind::RegularFile, 5'000'000'000}},
                                             QStringLiteral("UTF-8"), QStringLiteral("Image ISO"));
    const CheckMessage message = refusalMessage(report);
    QCOMPARE(message.text,
             "The image cannot be built:\n"
             "1 file is too large for the image builder genisoimage (over 4,294,967,294 bytes), "
             "and xorriso, which can store it, is not used for this build. Split "
             "it or move it out:\n"
             "    film.mkv (4.66 GiB)\n"
             "2 names are not valid UTF-8 (they look like iso8859-1 or CP1252): "
             "choose that charset or rename them:\n"
             "    docs/caf\\xE9.txt\n"
             "    docs/na\\xEFve.txt");
    QCOMPARE(message.details, "Files too large for an image (1):\n"
                              "film.mkv (5,000,000,000 bytes)\n\n"
                              "Names not valid UTF-8 (2):\n"
                              "docs/caf\\xE9.txt\n"
                              "docs/na\\xEFve.txt");
    const FolderCheckReport links = checked(
        {TreeEntry{"docs/link", EntryKind::Symlink, 0, true, QByteArray(412, 'a')},
         TreeEntry{"docs/up", EntryKind::Symlink, 0, true, QByteArray("../").repeated(200)}},
        QStringLiteral("UTF-8"), {});
    QCOMPARE(refusalMessage(links).text,
             u"The image cannot be built:\n"
             "2 links have targets the image cannot hold: shorten the target or make it "
             "relative:\n"
             "    docs/link → 412-byte target\n"
             "    docs/up → 600-byte target"_s);
    QCOMPARE(refusalMessage(links).details, u"Links whose targets the image cannot hold (2):\n"
                                            "docs/link → 412-byte target\n"
                                            "docs/up → 600-byte target"_s);
    // Past what fits, the count of the rest, and a pointer to the details.
    Tree many;
    for (int i = 0; i < 12; ++i)
        many.append({"n" + QByteArray::number(i) + "\xf0\x9f\x98\x80"});
    QCOMPARE(refusalMessage(checked(many, QStringLiteral("UTF-8"), {})).text,
             u"The image cannot be built:\n"
             "12 names hold emoji or other characters that the Joliet tree (what Windows shows) "
             "cannot store. Rename them:\n"
             "    n0😀\n"
             "    n10😀\n"
             "    n11😀 … and 9 more\n"
             "The details list every one."_s);
}

void TestFolderCheck::refusalBoxFitsTheScreen()
{
    // Every kind of refusal at once, each many times over, with long paths.
    Tree tree{{"rr_moved", EntryKind::Folder}, {"d1/d2/d3/d4/d5/d6/d7/d8", EntryKind::Folder}};
    const QByteArray longFolder = QByteArray(150, 'p') + '/';
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        tree.append({longFolder + "big" + n, EntryKind::RegularFile, MaxGenisoimageFileBytes + 1});
        tree.append({longFolder + "bad\xe9" + n});
        tree.append({longFolder + "emoji\xf0\x9f\x98\x80" + n});
        tree.append({longFolder + "x*" + n});
        tree.append({longFolder + "x?" + n});
    }
    for (int i = 0; i < 2100; ++i)
        tree.append(
            {"huge/" + QByteArray::number(i), EntryKind::RegularFile, MaxGenisoimageFileBytes});
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), u"Label 😀"_s, 1000);
    const CheckMessage message = refusalMessage(report);
    for (const char* part : {"are free", "at least", "too large", "not valid", "cannot store",
                             "share one name", "rr_moved", "volume label", "The details list"})
        QVERIFY2(message.text.contains(QLatin1String(part)), part);
    // The details name every occurrence in full.
    QCOMPARE(message.details.count(QLatin1String("bad\\xE9")), 40);
    QVERIFY(message.details.contains("\"x*39\" and \"x?39\" → \"x_39\" in " + longFolder));

    // Shown the way the program shows it, on this 800-pixel-wide screen where boxes wrap more
    // than on a wider one, the box leaves room on a 768-pixel-high screen: with every kind of
    // refusal, and with a few kinds and all their first items.
    const Tree fewKinds = tree.mid(2, 5 * 40);
    const CheckMessage fewKindsMessage =
        refusalMessage(checked(fewKinds, QStringLiteral("UTF-8"), QStringLiteral("label")));
    for (const CheckMessage& shown : {message, fewKindsMessage}) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavrenix"), shown.text,
                        QMessageBox::Ok);
        box.setDetailedText(shown.details);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        qInfo("box %d × %d for %lld lines of text", box.width(), box.height(),
              qsizetype(shown.text.count(QLatin1Char('\n')) + 1));
        QVERIFY2(box.frameGeometry().height() <= 700, qPrintable(shown.text));
    }
}

void TestFolderCheck::buildQuestionText()
{
    const FolderCheckReport files = checked(
        {{"a/secret", EntryKind::RegularFile, 1, false}, {"b", EntryKind::RegularFile, 1, false}},
        QStringLiteral("UTF-8"), {});
    QCOMPARE(buildQuestion(files).text,
             "2 files cannot be read and would be left out of the image:\n"
             "    a/secret\n"
             "    b\n"
             "Build the image without them? Choose No to change their permissions first.");
    QCOMPARE(buildQuestion(files).details,
             "Files and folders that cannot be read (2):\na/secret\nb");

    const FolderCheckReport both =
        checked({{"a", EntryKind::RegularFile, 1, false}, {"private", EntryKind::Folder, 0, false}},
                QStringLiteral("UTF-8"), {});
    QVERIFY(buildQuestion(both).text.startsWith(QLatin1String(
        "1 file and 1 folder cannot be read: the image would lack the file and hold the folder "
        "empty:\n    a\n    private/\n")));
    QVERIFY(buildQuestion(checked({{"a"}}, QStringLiteral("UTF-8"), {})).isEmpty());

    TreeEntry key{"id_rsa"};
    key.permissions = 0600;
    TreeEntry ssh{".ssh", EntryKind::Folder};
    ssh.permissions = 0700;
    TreeEntry known{".ssh/known_hosts"};
    known.permissions = 0644;
    const FolderCheckReport privateOnly = checked({key, ssh, known}, QStringLiteral("UTF-8"), {});
    QCOMPARE(buildQuestion(privateOnly).text,
             "1 file and 1 folder are private (others may not read or open them): in the image "
             "everyone will be able to read them and what the folders hold:\n"
             "    .ssh/\n"
             "    id_rsa\n"
             "Build the image with them readable by everyone? Choose No to move them out of the "
             "folder or change their permissions first.");
    QCOMPARE(buildQuestion(privateOnly).details,
             "Private files and folders, readable by everyone in the image (2):\n.ssh/\nid_rsa");

    // One question for both kinds, each under its own sentence and title.
    const FolderCheckReport bothKinds =
        checked({key, {"locked", EntryKind::RegularFile, 1, false}}, QStringLiteral("UTF-8"), {});
    QCOMPARE(buildQuestion(bothKinds).text,
             "1 file cannot be read and would be left out of the image:\n"
             "    locked\n"
             "1 file is private (others may not read it): in the image everyone will be able to "
             "read it:\n"
             "    id_rsa\n"
             "Build the image without the entries that cannot be read, and with the private "
             "ones readable by everyone? Choose No to change their permissions first.");
    QCOMPARE(buildQuestion(bothKinds).details,
             "Files and folders that cannot be read (1):\nlocked\n\n"
             "Private files and folders, readable by everyone in the image (1):\nid_rsa");
}

// A home folder's worth of private files: the question names the first few, its details the
// first MaxDetailItems and a count of the rest, and the success notes alike.
void TestFolderCheck::longListsAreCappedInTheDetails()
{
    Tree tree;
    const qsizetype files = MaxDetailItems + 50;
    for (qsizetype i = 0; i < files; ++i) {
        TreeEntry entry{"f" + QByteArray::number(1000 + i)};
        entry.permissions = 0600;
        tree.append(entry);
    }
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), {});
    QCOMPARE(report.privateEntries.count, files);

    const CheckMessage question = buildQuestion(report);
    QVERIFY2(question.text.endsWith("The details list the first 200 of each kind."),
             qPrintable(question.text));
    const QString notes = successNotes(report).details;
    for (const QString& details : {question.details, notes}) {
        const QStringList lines = details.split('\n');
        QCOMPARE(lines.size(), 1 + MaxDetailItems + 1);
        QCOMPARE(lines.first(),
                 "Private files and folders, readable by everyone in the image (250):");
        QCOMPARE(lines.at(1), "f1000");
        QCOMPARE(lines.at(MaxDetailItems), "f1199");
        QCOMPARE(lines.last(), "… and 50 more, not listed");
    }
    QCOMPARE(successNotes(report).text,
             "250 private files (others may not read them on disk) are readable by everyone in "
             "the image.");

    // A refusal's details stay the full list of what to mend.
    Tree invalid;
    for (qsizetype i = 0; i < files; ++i)
        invalid.append({"bad\xe9" + QByteArray::number(1000 + i)});
    const CheckMessage refusal = refusalMessage(checked(invalid, QStringLiteral("UTF-8"), {}));
    QVERIFY(refusal.text.endsWith("The details list every one."));
    QCOMPARE(refusal.details.split('\n').size(), 1 + files);
}

void TestFolderCheck::notesText_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("details");

    QTest::newRow("one name") << "UTF-8"
                              << "Image ISO" << Tree{{"a:b"}}
                              << "1 name differs in the Joliet tree (what Windows shows)."
                              << "Names that differ in the Joliet tree (what Windows shows) (1):\n"
                                 "(They keep their form once renamed without * / : ; ? \\ and "
                                 "within 103 characters.)\n"
                                 "a:b → a_b";
    QTest::newRow("names read in the wrong charset")
        << "iso8859-1"
        << "Image ISO" << Tree{{"caf\xc3\xa9"}, {"d/\xc3\xa9t\xc3\xa9"}, {"x?"}}
        << "3 names differ in the Joliet tree (what Windows shows)."
        << "Names that differ in the Joliet tree (what Windows shows) (3):\n"
           "(Names written in UTF-8 keep their form with the charset UTF-8; others once renamed "
           "without * / : ; ? \\ and within 103 characters.)\n"
           "café → cafÃ©\n"
           "d/été → Ã©tÃ©\n"
           "x? → x_";
    QTest::newRow("links and a cut label")
        << "UTF-8"
        << "Holiday photos 2024" << Tree{{"l", EntryKind::Symlink}}
        << "1 link or special file is an empty file and the volume name is cut to "
           "\"Holiday photos 2\" in the Joliet tree (what Windows shows)."
        << "Links and special files, empty files in the Joliet tree (what Windows shows) (1):\n"
           "l (symbolic link)\n\n"
           "Volume name: \"Holiday photos 2024\" → \"Holiday photos 2\"";
    QTest::newRow("everything")
        << "UTF-8"
        << "a:b" << Tree{{"x;y"}, {"p", EntryKind::Fifo}, {"s", EntryKind::Socket}}
        << "1 name differs, 2 links or special files are empty files and the volume name reads "
           "\"a_b\" in the Joliet tree (what Windows shows)."
        << "Names that differ in the Joliet tree (what Windows shows) (1):\n"
           "(They keep their form once renamed without * / : ; ? \\ and within 103 characters.)\n"
           "x;y → x_y\n\n"
           "Links and special files, empty files in the Joliet tree (what Windows shows) (2):\n"
           "p (FIFO)\n"
           "s (socket)\n\n"
           "Volume name: \"a:b\" → \"a_b\"";
    QTest::newRow("nothing") << "UTF-8"
                             << "Image ISO" << Tree{{"plain.txt"}} << ""
                             << "";
    QTest::newRow("a folder moved into rr_moved")
        << "UTF-8"
        << "Image ISO" << Tree{{"a/b/c/d/e/f/g/h", EntryKind::Folder}}
        << "The image has an extra empty folder rr_moved at the top, which Linux shows: ISO 9660 "
           "allows 8 levels, and the builder moved 1 folder from deeper down there (Rock "
           "Ridge puts it back in place)."
        << "Folders moved into rr_moved (1):\n"
           "a/b/c/d/e/f/g/h/";
    TreeEntry future{"docs/plan", EntryKind::RegularFile};
    future.modified =
        QDateTime(QDate(2200, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    QTest::newRow("every other note, after the Joliet tree's")
        << "UTF-8"
        << "Image ISO"
        << Tree{{"a:b"},
                {"city", EntryKind::Symlink, 0, true, "Paris/"},
                future,
                {"inc/xt_CONNMARK.h"},
                {"inc/xt_connmark.h"}}
        << "1 name differs and 1 link or special file is an empty file in the Joliet tree (what "
           "Windows shows).\n"
           "1 link target loses its trailing / in the image: the builder drops it.\n"
           "1 date before 1900 or after 2155 reads another year in the image, which holds the "
           "years 1900 to 2155 only (2200 reads 1944).\n"
           "1 group of names in one folder differs only in letter case, which Windows does not "
           "tell apart."
        << "Names that differ in the Joliet tree (what Windows shows) (1):\n"
           "(They keep their form once renamed without * / : ; ? \\ and within 103 characters.)\n"
           "a:b → a_b\n\n"
           "Links and special files, empty files in the Joliet tree (what Windows shows) (1):\n"
           "city (symbolic link)\n\n"
           "Link targets without their trailing / in the image (1):\n"
           "city: Paris/ → Paris\n\n"
           "Dates that read another year (1):\n"
           "docs/plan (2200 → 1944)\n\n"
           "Names that differ only in letter case (1):\n"
           "inc/: xt_CONNMARK.h, xt_connmark.h";
}

void TestFolderCheck::notesText()
{
    QFETCH(QString, charset);
    QFETCH(QString, label);
    QFETCH(Tree, tree);

    const CheckMessage notes = successNotes(checked(tree, charset, label));
    QTEST(notes.text, "sentence");
    QTEST(notes.details, "details");
}

// A folder the builder cannot list or enter stays in the image, empty: the question counts it
// once, and nothing below it.
void TestFolderCheck::unreadableFolderCountsOnce_data()
{
    QTest::addColumn<QByteArray>("locked");
    QTest::addColumn<int>("mode");

    QTest::newRow("listed, not entered") << QByteArray("locked") << 0644;
    QTest::newRow("entered, not listed") << QByteArray("locked") << 0311;
    QTest::newRow("neither") << QByteArray("locked") << 0;
    QTest::newRow("listed, not entered, below the top") << QByteArray("outer/locked") << 0644;
}

void TestFolderCheck::unreadableFolderCountsOnce()
{
    RUN_UNPRIVILEGED_WHEN_ROOT();
    QFETCH(QByteArray, locked);
    QFETCH(int, mode);

    QTemporaryDir work;
    const QByteArray tree = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(tree);
    makeFile(tree + "/open.txt", 1);
    if (locked.contains('/'))
        makeFolder(tree + '/' + parentOf(locked));
    const QByteArray path = tree + '/' + locked;
    makeFolder(path);
    for (int i = 0; i < 10; ++i)
        makeFile(path + "/file" + QByteArray::number(i), 1);
    makeFolder(path + "/sub");
    makeFile(path + "/sub/deeper", 1);
    QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);
    const auto restore = qScopeGuard([&] { ::chmod(path.constData(), 0755); });

    const FolderCheckReport report =
        checkFolderBeforeBuild(*makeBuildRequest({QFile::decodeName(tree), work.path() + "/t.iso",
                                                  QStringLiteral("UTF-8"), QStringLiteral("T")})
                                    .request)
            .report;
    QCOMPARE(findings(report), QStringList{"unreadable: " + QString(locked) + "/"});
    QCOMPARE(report.unreadable.count, 1);
    QCOMPARE(report.unreadableFolders, 1);
    QVERIFY(buildQuestion(report).text.startsWith(
        QLatin1String("1 folder cannot be read and would be empty in the image:")));
}

// Walked for real: the walker gives each file's and folder's permissions, and tells which
// folders lie below one that others may not open.
void TestFolderCheck::privateEntriesOnDisk_data()
{
    QTest::addColumn<bool>("unprivileged");
    QTest::newRow("as the one running the tests") << false;
    QTest::newRow("as a user who cannot read some of it") << true;
}

void TestFolderCheck::privateEntriesOnDisk()
{
    QFETCH(bool, unprivileged);
    if (unprivileged)
        RUN_UNPRIVILEGED_WHEN_ROOT();

    QTemporaryDir work;
    const QByteArray tree = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(tree);
    const auto make = [&](const QByteArray& path, mode_t mode, bool folder = false) {
        if (folder)
            makeFolder(tree + '/' + path);
        else
            makeFile(tree + '/' + path, 1);
        if (::chmod((tree + '/' + path).constData(), mode) != 0)
            qFatal("cannot chmod %s", path.constData());
    };
    make("open.txt", 0644);
    make("shadow", 0640);
    make("id_ed25519", 0600);
    make("locked.txt", 0000); // unreadable for anyone but root
    make("private", 0700, true);
    make("private/a", 0600);
    make("private/sub", 0755, true);
    make("private/sub/b", 0644);
    make("ssl", 0755, true);
    make("ssl/private", 0710, true);
    make("ssl/private/key.pem", 0640);
    make("ssl/certs", 0755, true);
    make("ssl/certs/ca.pem", 0644);
    make("empty", 0700, true);
    makeLink("shadow", tree + "/shadow-link");
    const auto restore = qScopeGuard([&] {
        for (const char* folder : {"private", "ssl/private", "empty"})
            ::chmod((tree + '/' + folder).constData(), 0755);
    });

    const FolderCheckReport report =
        checkFolderBeforeBuild(*makeBuildRequest({QFile::decodeName(tree), work.path() + "/t.iso",
                                                  QStringLiteral("UTF-8"), QStringLiteral("T")})
                                    .request)
            .report;
    // Root reads the file of mode 0000, which is then private; anyone else leaves it out.
    const bool root = ::geteuid() == 0;
    QStringList expected = {"private: id_ed25519", "private: private/", "private: shadow",
                            "private: ssl/private/"};
    if (root)
        expected.insert(1, "private: locked.txt");
    else
        expected.prepend("unreadable: locked.txt");
    QStringList found = findings(report).filter(QRegularExpression("^(private|unreadable):"));
    QCOMPARE(found, expected);
    QCOMPARE(report.privateFolders, 2);
    QCOMPARE(report.privateEntries.count, root ? 5 : 4);
}

// Built for real, the image holds what the notes tell: the moved folders in rr_moved, link
// targets without their trailing '/', and the years that were stored instead.
// Built for real, the image holds what the notes tell: the moved folders in rr_moved, a link
// target without its one trailing '/' (one ending in "//" is kept whole, with no note), and the
// years that were stored instead.
void TestFolderCheck::notesAgreeWithTheBuilder()
{
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("this build does not embed genisoimage, whose limits this test checks");
    QTemporaryDir work;
    const QByteArray tree = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(tree);
    QByteArray deep = tree;
    for (int i = 1; i <= 15; ++i) {
        deep += "/d" + QByteArray::number(i);
        makeFolder(deep);
    }
    makeFile(deep + "/file", 1);
    makeLink("Paris/", tree + "/city");
    makeLink("Lyon//", tree + "/two");
    makeFolder(tree + "/olddir");
    makeFile(tree + "/olddir/inside", 1);
    makeFile(tree + "/future", 1);
    makeFile(tree + "/past", 1);
    makeFile(tree + "/now", 1);
    const auto at = [](int year) {
        return QDateTime(QDate(year, 6, 1), QTime(12, 0), QTimeZone::utc());
    };
    setModified(tree + "/olddir", at(2300));
    setModified(tree + "/future", at(2200));
    // The file system may keep another year than 1850 (ext4: 1901 at the earliest).
    setModified(tree + "/past", at(1850));

    const FolderCheckReport report =
        checkFolderBeforeBuild(*makeBuildRequest({QFile::decodeName(tree), work.path() + "/t.iso",
                                                  QStringLiteral("UTF-8"), QStringLiteral("T")})
                                    .request)
            .report;
    QVERIFY(!report.refused());
    QCOMPARE(report.movedFolders.items,
             (QList<QByteArray>{"d1/d2/d3/d4/d5/d6/d7/d8",
                                "d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12/d13/d14"}));
    QCOMPARE(report.judged().linkTargetChanges.count, 1);
    QCOMPARE(report.judged().yearChanges.items.size(), report.judged().yearChanges.count);
    QStringList years;
    for (const YearChange& change : report.judged().yearChanges.items)
        years << QStringLiteral("%1 %2").arg(QString::fromUtf8(change.path)).arg(change.year);
    QVERIFY2(years.contains(QStringLiteral("future 2200")), qPrintable(years.join(", ")));
    QVERIFY2(years.contains(QStringLiteral("olddir 2300")), qPrintable(years.join(", ")));

    const QString image = work.filePath(QStringLiteral("image.iso"));
    buildImage(tree, image);
    if (QTest::currentTestFailed())
        return;
    const QString listing = QString::fromUtf8(TestSupport::isoinfo(
        {QStringLiteral("-R"), QStringLiteral("-l"), QStringLiteral("-i"), image}));
    // One listing per folder, its entries' lines ending in their names.
    const auto line = [&listing](const QString& folder, const QByteArray& name) {
        const qsizetype start =
            listing.indexOf(QStringLiteral("Directory listing of ") + folder + '\n');
        const qsizetype end = listing.indexOf(QStringLiteral("\n\n"), start);
        const QString section = start < 0 ? QString() : listing.mid(start, end - start);
        const QRegularExpression pattern(
            QStringLiteral("^.*\\]  %1 ?$")
                .arg(QRegularExpression::escape(QString::fromUtf8(name))),
            QRegularExpression::MultilineOption);
        return pattern.match(section).captured();
    };
    QVERIFY(!line(QStringLiteral("/"), "rr_moved").isEmpty());
    for (const QByteArray& moved : report.movedFolders.items)
        QVERIFY2(
            !line(QStringLiteral("/rr_moved/"), moved.mid(moved.lastIndexOf('/') + 1)).isEmpty(),
            moved.constData());
    // Read with our reader: isoinfo shows "Lyon//" as "Lyon/".
    QMap<QByteArray, QByteArray> stored{{"city", "Paris/"}, {"two", "Lyon//"}};
    for (const LinkTargetChange& change : report.judged().linkTargetChanges.items)
        stored[change.path] = change.storedTarget;
    IsoImageReader reader;
    QVERIFY2(reader.open(image), qPrintable(reader.error()));
    IsoImageReader::Listing root =
        reader.list(reader.root(IsoImageReader::Tree::Primary), IsoImageReader::Tree::Primary);
    QVERIFY2(root.ok(), qPrintable(root.error));
    root.sortByName();
    for (auto link = stored.cbegin(); link != stored.cend(); ++link) {
        const IsoImageReader::Entry* entry = root.find(link.key());
        QVERIFY2(entry, link.key().constData());
        QCOMPARE(root.linkTarget(*entry).toByteArray(), link.value());
    }
    for (const YearChange& change : report.judged().yearChanges.items) {
        const QString shown = line(QStringLiteral("/"), change.path);
        QVERIFY2(shown.contains(QStringLiteral(" %1 [").arg(change.storedYear)), qPrintable(shown));
    }
    const QString now = line(QStringLiteral("/"), "now");
    QVERIFY2(now.contains(QStringLiteral(" %1 [").arg(QDate::currentDate().year())),
             qPrintable(now));
}

void TestFolderCheck::textsInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("part"); // of the refusal, the question or the notes

    const Tree data{{"data.bin", EntryKind::RegularFile, 10'000'000}};
    const TreeEntry film{"film.mkv", EntryKind::RegularFile, 5'000'000'000};
    const TreeEntry clip{"clip.mkv", EntryKind::RegularFile, 5'000'000'000};
    const TreeEntry file{"secret", EntryKind::RegularFile, 1, false};
    const TreeEntry otherFile{"secret2", EntryKind::RegularFile, 1, false};
    const TreeEntry folder{"private", EntryKind::Folder, 0, false};
    const TreeEntry otherFolder{"private2", EntryKind::Folder, 0, false};
    const Tree notes{{"a:b"}, {"c?d"}, {"l", EntryKind::Symlink}};
    Tree emoji;
    for (int i = 0; i < 12; ++i)
        emoji.append({"n" + QByteArray::number(i) + "\xf0\x9f\x98\x80"});
    const QString label = QStringLiteral("Holiday photos 2024");
    const QLocale french(QLocale::French);
    const QLocale english(QLocale::English);
    const QString nbsp(QChar(0xa0));

    // French takes the singular for 0 and 1; English for 1 only.
    QTest::newRow("fr: 0 bytes free") << "fr" << data << qint64(0) << label
                                      << "mais seul 0 octet est libre dans le dossier de "
                                         "destination. Libérez de la place ou choisissez un autre "
                                         "dossier.";
    QTest::newRow("fr: 1 byte free")
        << "fr" << data << qint64(1) << label << "mais seul 1 octet est libre dans le dossier";
    QTest::newRow("fr: 2 bytes free")
        << "fr" << data << qint64(2) << label << "mais seuls 2 octets sont libres dans le dossier";
    QTest::newRow("en: 0 bytes free") << "en" << data << qint64(0) << label
                                      << "but only 0 bytes are free at the output folder. Free "
                                         "some space or choose another folder.";
    QTest::newRow("en: 1 byte free")
        << "en" << data << qint64(1) << label << "but only 1 byte is free at the output folder";
    QTest::newRow("en: 2 bytes free")
        << "en" << data << qint64(2) << label << "but only 2 bytes are free at the output folder";

    // Numbers and sizes as each language writes them.
    QTest::newRow("fr: 1 large file")
        << "fr" << Tree{film} << PlentyOfSpace << label
        << "L'image ne peut pas être créée" + nbsp +
               ":\n1 fichier est trop gros pour le générateur d'images genisoimage "
               "(plus de " +
               french.toString(MaxGenisoimageFileBytes) +
               " octets), et xorriso, qui peut le stocker, n'est pas utilisé pour cette création. "
               "Découpez-le ou déplacez-le" +
               nbsp + ":\n    film.mkv (" +
               french.formattedDataSize(5'000'000'000, 2, QLocale::DataSizeIecFormat) + ")";
    QTest::newRow("fr: 2 large files")
        << "fr" << Tree{film, clip} << PlentyOfSpace << label
        << "\n2 fichiers sont trop gros pour le générateur d'images genisoimage (plus de " +
               french.toString(MaxGenisoimageFileBytes) +
               " octets), et xorriso, qui peut les stocker, n'est pas utilisé pour cette création. "
               "Découpez-les ou déplacez-les" +
               nbsp + ":\n";
    QTest::newRow("en: 1 large file")
        << "en" << Tree{film} << PlentyOfSpace << label
        << "The image cannot be built:\n1 file is too large for the image builder genisoimage "
           "(over " +
               english.toString(MaxGenisoimageFileBytes) +
               " bytes), and xorriso, which can store it, is not used for this build. Split it or "
               "move it out:\n    film.mkv (4.66 GiB)";
    QTest::newRow("en: 2 large files")
        << "en" << Tree{film, clip} << PlentyOfSpace << label
        << "\n2 files are too large for the image builder genisoimage (over " +
               english.toString(MaxGenisoimageFileBytes) +
               " bytes), and xorriso, which can store them, is not used for this build. Split them "
               "or move them out:\n";
    QTest::newRow("fr: more than are listed")
        << "fr" << emoji << PlentyOfSpace << label
        << u"\n    n11😀 … et 9 autres\nLes détails les énumèrent tous."_s;

    QTest::newRow("fr: 1 file, 1 folder unreadable")
        << "fr" << Tree{file, folder} << PlentyOfSpace << label
        << "1 fichier et 1 dossier ne peuvent pas être lus" + nbsp +
               ": l'image n'aurait pas le fichier et garderait le dossier vide" + nbsp + ":\n";
    QTest::newRow("fr: 2 files, 2 folders unreadable")
        << "fr" << Tree{file, otherFile, folder, otherFolder} << PlentyOfSpace << label
        << "2 fichiers et 2 dossiers ne peuvent pas être lus" + nbsp +
               ": l'image n'aurait pas les fichiers et garderait les dossiers vides" + nbsp + ":\n";
    QTest::newRow("fr: 1 file unreadable")
        << "fr" << Tree{file} << PlentyOfSpace << label
        << "1 fichier ne peut pas être lu et serait omis de l'image" + nbsp + ":\n";
    QTest::newRow("fr: 2 folders unreadable")
        << "fr" << Tree{folder, otherFolder} << PlentyOfSpace << label
        << "2 dossiers ne peuvent pas être lus et seraient vides dans l'image" + nbsp + ":\n";
    QTest::newRow("en: 1 file, 1 folder unreadable")
        << "en" << Tree{file, folder} << PlentyOfSpace << label
        << "1 file and 1 folder cannot be read: the image would lack the file and hold the "
           "folder empty:\n";
    QTest::newRow("en: 2 files, 2 folders unreadable")
        << "en" << Tree{file, otherFile, folder, otherFolder} << PlentyOfSpace << label
        << "2 files and 2 folders cannot be read: the image would lack the files and hold the "
           "folders empty:\n";

    TreeEntry key{"id_rsa"};
    key.permissions = 0600;
    TreeEntry ssh{".ssh", EntryKind::Folder};
    ssh.permissions = 0700;
    const TreeEntry sshKey{".ssh/id_rsa"};
    QTest::newRow("fr: 1 private file")
        << "fr" << Tree{key} << PlentyOfSpace << label
        << "1 fichier est privé (les autres ne peuvent pas le lire)" + nbsp +
               ": dans l'image, tout le monde pourra le lire" + nbsp + ":\n";
    QTest::newRow("fr: 1 private folder")
        << "fr" << Tree{ssh, sshKey} << PlentyOfSpace << label
        << "1 dossier est privé (les autres ne peuvent pas l'ouvrir)" + nbsp +
               ": dans l'image, tout le monde pourra lire ce qu'il contient" + nbsp + ":\n";
    QTest::newRow("fr: private and unreadable")
        << "fr" << Tree{key, ssh, sshKey, file} << PlentyOfSpace << label
        << "1 fichier et 1 dossier sont privés (les autres ne peuvent ni les lire ni les "
           "ouvrir)" +
               nbsp +
               ": dans l'image, tout le monde pourra les lire, ainsi que le contenu des "
               "dossiers" +
               nbsp +
               ":\n    .ssh/\n    id_rsa\nCréer l'image sans les entrées illisibles, "
               "et avec les entrées privées lisibles par tous" +
               nbsp + "? Choisissez Non pour d'abord changer leurs droits d'accès.";
    QTest::newRow("en: 2 private folders")
        << "en"
        << Tree{ssh, sshKey, TreeEntry{"gnupg/key"},
                [] {
                    TreeEntry gnupg{"gnupg", EntryKind::Folder};
                    gnupg.permissions = 0700;
                    return gnupg;
                }()}
        << PlentyOfSpace << label
        << "2 folders are private (others may not open them): in the image everyone will be "
           "able to read what they hold:\n";

    QTest::newRow("fr: notes")
        << "fr" << notes << PlentyOfSpace << label
        << "2 noms diffèrent, 1 lien ou fichier spécial est un fichier vide et le nom de volume "
           "est coupé en «" +
               nbsp + "Holiday photos 2" + nbsp +
               "» dans l'arborescence Joliet (ce qu'affiche Windows).";
    QTest::newRow("en: notes") << "en" << notes << PlentyOfSpace << label
                               << "2 names differ, 1 link or special file is an empty file and "
                                  "the volume name is cut to \"Holiday photos 2\" in the Joliet "
                                  "tree (what Windows shows).";
}

void TestFolderCheck::textsInEachLanguage()
{
    QFETCH(QString, language);
    QFETCH(Tree, tree);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, label);
    QFETCH(QString, part);

    const Translations texts{QLocale(language)};
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), label, freeBytes);
    const QString shown = QStringList{refusalMessage(report).text, buildQuestion(report).text,
                                      jolietNotes(report).text}
                              .join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(part), qPrintable(shown));
}

void TestFolderCheck::estimateStaysBelowTheBuilder_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<Fixture>("fixture");

    const auto forEachBuilder = [](const char* name, const Fixture& fixture) {
        for (const BuilderKind builder : allBuilderKinds())
            QTest::addRow("%s, %s", name, qPrintable(builderKindName(builder)))
                << builder << fixture;
    };
    forEachBuilder("empty folder", Fixture([](const QByteArray&) {}));
    forEachBuilder("files of every size", Fixture([](const QByteArray& root) {
                       const qint64 sizes[] = {0, 1, 2047, 2048, 2049, 4096, 100'000, 1'000'000};
                       for (int f = 0; f < 10; ++f) {
                           const QByteArray folder = root + "/folder" + QByteArray::number(f);
                           makeFolder(folder);
                           for (int i = 0; i < 30; ++i)
                               makeFile(folder + "/file-" + QByteArray::number(i) + ".dat",
                                        sizes[(i + f) % 8]);
                       }
                   }));
    forEachBuilder("wide folder", Fixture([](const QByteArray& root) {
                       for (int i = 0; i < 1500; ++i)
                           makeFile(root + "/a-rather-long-file-name-number-" +
                                        QByteArray::number(i) + ".txt",
                                    10);
                   }));
    forEachBuilder("many folders", Fixture([](const QByteArray& root) {
                       for (int i = 0; i < 400; ++i) {
                           const QByteArray folder =
                               root + "/folder-with-a-long-name-" + QByteArray::number(i);
                           makeFolder(folder);
                           makeFile(folder + "/f", 3000);
                       }
                   }));
    forEachBuilder(
        "long and non-ASCII names", Fixture([](const QByteArray& root) {
            for (int length = 20; length <= 240; length += 11)
                makeFile(root + '/' + QByteArray::number(length) + QByteArray(length, 'n'), 10);
            for (int count = 5; count <= 60; count += 5) {
                QByteArray name = QByteArray::number(count);
                for (int i = 0; i < count; ++i)
                    name += "\xd0\x96";
                makeFile(root + '/' + name, 10);
                makeFolder(root + "/d" + name);
            }
        }));
    forEachBuilder("dotted names", Fixture([](const QByteArray& root) {
                       for (const char* name :
                            {"x.tar.gz", "a.b.c.d", ".hidden", "README", "z.", "....",
                             "v.1.2.3.4.5.6.7.8.9.10.11.12", "file.with.many.dots.tar.bz2"})
                           makeFile(root + '/' + name, 100);
                       makeFolder(root + "/dir.with.dots");
                       makeFolder(root + "/.config");
                   }));
    forEachBuilder("deep folders", Fixture([](const QByteArray& root) {
                       QByteArray folder = root;
                       for (int depth = 1; depth <= 12; ++depth) {
                           folder += "/level" + QByteArray::number(depth);
                           makeFolder(folder);
                           makeFile(folder + "/file", 5000);
                       }
                   }));
    forEachBuilder(
        "links, FIFOs, sockets and hard links", Fixture([](const QByteArray& root) {
            makeFile(root + "/original", 300'000);
            for (const char* link : {"/second", "/third"}) {
                if (::link((root + "/original").constData(), (root + link).constData()) != 0)
                    qFatal("cannot link");
            }
            makeFile(root + "/copy", 300'000);
            for (int i = 0; i < 20; ++i) {
                const QByteArray n = QByteArray::number(i);
                if (::symlink(("/some/target/far/away/" + n).constData(),
                              (root + "/link" + n).constData()) != 0 ||
                    ::mkfifo((root + "/fifo" + n).constData(), 0644) != 0)
                    qFatal("cannot create a link or FIFO");
            }
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = root + "/socket";
            if (path.size() < qsizetype(sizeof address.sun_path)) {
                qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
                ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            }
            ::close(fd);
        }));
    // Names whose Rock Ridge fields go to continuation areas, in both builders' layouts.
    forEachBuilder(
        "names of 200 bytes", Fixture([](const QByteArray& root) {
            for (int i = 0; i < 20; ++i)
                makeFile(root + '/' + QByteArray::number(100 + i) + QByteArray(197, 'n'), 10);
            for (int i = 0; i < 5; ++i)
                makeFolder(root + "/d" + QByteArray::number(100 + i) + QByteArray(196, 'd'));
        }));
    // genisoimage cannot store a file of 4 GiB or more, nor some long link targets (it never
    // ends on some): xorriso only. xorriso stores a large file in several extents, each with its
    // own records, and moves a long link's whole SL field to the continuation area.
    QTest::newRow("link targets of every length, xorriso")
        << BuilderKind::Xorriso << Fixture([](const QByteArray& root) {
               for (int i = 0; i < 40; ++i)
                   makeLink(QByteArrayList(i % 6 + 1, QByteArray(100, 't')).join('/'),
                            root + "/link" + QByteArray::number(i));
               makeLink("../a/./b//c/", root + "/dots");
           });
    QTest::newRow("sparse file of 5 GiB, xorriso")
        << BuilderKind::Xorriso << Fixture([](const QByteArray& root) {
               TestSupport::writeSparseFile(QFile::decodeName(root + "/five.bin"), qint64(5) << 30);
               makeFile(root + "/small.txt", 10);
           });
}

// The estimate of the builder that is to build the folder, against that builder's own count.
void TestFolderCheck::estimateStaysBelowTheBuilder()
{
    QFETCH(BuilderKind, builder);
    QFETCH(Fixture, fixture);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed the builder of this row");

    QTemporaryDir work;
    const QByteArray root = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(root);
    fixture(root);

    FolderCheck check(Charset(QStringLiteral("UTF-8")));
    for (const WalkedFolder& folder : walkDisk(root))
        check.addFolder(folder);
    FolderCheckReport report = check.report(QStringLiteral("label"), "label", -1);
    report.judgeFor(builder);
    const qint64 estimate = report.estimatedBlocks;

    const RequestOrRefusal made =
        makeBuildRequest({QFile::decodeName(root), work.filePath(QStringLiteral("image.iso")),
                          QStringLiteral("UTF-8"), QStringLiteral("label")});
    QVERIFY(made.request);
    const ImageBuilder& counter = imageBuilder(builder);
    const BuilderPayload payload(counter.resourceName(), counter.programName());
    QProcess process;
    process.setProcessEnvironment(payload.builderEnvironment());
    process.setWorkingDirectory(payload.directory());
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
    for (const QByteArray& argument : counter.sizeCountArguments(*made.request))
        arguments.append(QFile::decodeName(argument));
    process.start(payload.builderPath(), arguments);
    QVERIFY(process.waitForFinished(120'000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitCode() == 0, output.constData());
    const std::optional<qint64> real = counter.printedBlocks(output);
    QVERIFY2(real, output.constData());
    qInfo("%s: estimate %lld blocks, builder %lld blocks", qPrintable(counter.name()), estimate,
          *real);
    QVERIFY2(estimate <= *real, qPrintable(QStringLiteral("%1 > %2").arg(estimate).arg(*real)));
    // Close: within 1% or a few blocks.
    QVERIFY2(*real - estimate <= std::max<qint64>(4, *real / 100),
             qPrintable(QStringLiteral("%1 far below %2").arg(estimate).arg(*real)));
}

QTEST_MAIN(TestFolderCheck)
#include "tst_foldercheck.moc"
