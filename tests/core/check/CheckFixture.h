/*
 * Feeds the folder check from two sources that give the same kind of list: walkedFolders() turns a
 * Tree written in a test into WalkedFolder values without touching the disk, and walkDisk() reads
 * them from a real folder. checked() passes a described tree through FolderCheck, and findings()
 * flattens the report into text lines whose order is fixed, so a test can compare whole lists. For
 * tests against the real builder, the make functions lay out a folder, ending the program with
 * qFatal when a system call fails, and runGenisoimage() turns it into an image.
 */
#pragma once

// What the check's tests share: trees described for the rules, walks of real folders, the
// findings of a report one line each, and the real builder run on a folder.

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

// 2^50 bytes. The largest tree described in the tests, 2,100 files of just under 4 GiB, comes to
// about 9 * 10^12 bytes, so lack of space does not get into the findings unless a test passes its
// own figure.
inline constexpr qint64 PlentyOfSpace = qint64(1) << 50;

// One entry of a tree described for the rules, by its path below the checked folder. Parent
// folders are implied.
struct TreeEntry
{
    // Relative, with no leading slash; an empty path with kind Folder means the checked folder
    // itself. Tests fill this struct by position, so moving a field changes what their rows mean.
    QByteArray path;
    EntryKind kind = EntryKind::RegularFile;
    qint64 size = 0;
    // Set on its own and not derived from the permissions: a test can describe a file of mode 0600
    // that its owner reads.
    bool readable = true;
    QByteArray target = {}; // links
    // Seconds since the epoch, UTC; left empty, the entry has no known date.
    std::optional<qint64> modified = {};
    // Files and folders: the permission bits on disk; unknown when not given.
    std::optional<mode_t> permissions = {};
};
using Tree = QList<TreeEntry>;

// "a/b/c" gives "a/b"; a name without a slash gives the empty path, which stands for the checked
// folder.
inline QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.first(slash);
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is the name.
inline QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The folders a walk of the tree would report, the checked folder first. A folder that cannot
// be read is reported empty.
inline QList<WalkedFolder> walkedFolders(const Tree& tree)
{
    // Keyed by path and sorted by it. The empty path sorts first, which puts the checked folder at
    // the head of the list returned at the end.
    QMap<QByteArray, WalkedFolder> folders;
    folders.insert({}, WalkedFolder{});
    // A std::function, since the lambda calls itself for the parent. The early return ends that
    // climb at the checked folder and also leaves a known folder as it is, so an unreadable folder
    // has to be listed before anything below it, or it is already entered as readable.
    const std::function<void(const QByteArray&, bool)> addFolder = [&](const QByteArray& path,
                                                                       bool readable) {
        if (path.isEmpty() || folders.contains(path))
            return;
        // The parent has to be there first: the next line appends to its entries, and operator[]
        // on a missing key would make a folder without path or depth.
        addFolder(parentOf(path), true);
        folders[parentOf(path)].entries.append({nameOf(path), EntryKind::Folder, 0, readable});
        // The depth counts path pieces: "d1/d2" has one slash and lies 2 deep.
        folders.insert(path, WalkedFolder{path, int(path.count('/')) + 1, {}});
    };
    for (const TreeEntry& entry : tree) {
        if (entry.kind == EntryKind::Folder) {
            addFolder(entry.path, entry.readable);
            // For the empty path addFolder did nothing, and the date goes to the checked folder
            // entered at the start.
            folders[entry.path].modified = entry.modified;
            // With the type bits added a mode is never 0, not even for permissions 0. That leaves
            // 0 free to mean that the permissions are unknown, as the loop at the end reads it.
            if (entry.permissions)
                folders[entry.path].mode = S_IFDIR | *entry.permissions;
            continue;
        }
        addFolder(parentOf(entry.path), true);
        WalkedEntry walked{nameOf(entry.path), entry.kind, entry.size, entry.readable};
        walked.linkTarget = entry.target;
        walked.modified = entry.modified;
        // Permissions given for a link or a special file are dropped here, so such an entry can
        // never look private.
        if (entry.permissions && entry.kind == EntryKind::RegularFile)
            walked.mode = S_IFREG | *entry.permissions;
        folders[parentOf(entry.path)].entries.append(walked);
    }
    // As the walker tells it: a folder below one that others may not open.
    for (auto folder = folders.begin(); folder != folders.end(); ++folder) {
        // Climbs from the folder's parent, leaving out the folder itself and stopping before the
        // checked folder. For "home/deep/inner" it looks at "home/deep" and then "home"; a "home"
        // of mode 0700 marks both folders below it, but not itself.
        for (QByteArray above = parentOf(folder.key()); !above.isEmpty(); above = parentOf(above)) {
            const quint32 mode = folders.value(above).mode;
            if (mode != 0 && !othersMayOpenFolder(mode))
                folder->closedToOthersAbove = true;
        }
    }
    return folders.values();
}

// Folders go in first and the report is drawn once at the end. The report is returned without a
// call to judgeFor(), so a test about one particular builder makes that call itself.
inline FolderCheckReport checked(const Tree& tree, const QString& charset, const QString& label,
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
inline QStringList findings(const FolderCheckReport& report)
{
    // The order of the blocks below is the order expected lists have to follow. Long paths get no
    // line here; the test that looks at them adds its own.
    QStringList lines;
    // Bytes that cannot be shown as text come out escaped, so the single byte E9 in a name reads
    // as \xE9 in a line.
    const auto shown = [](const QByteArray& path) {
        return displayLocalName(path);
    };
    if (report.unknownCharset)
        lines << QStringLiteral("unknown charset");
    for (const LargeFile& file : report.largeFiles.items)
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
        // A clash without a Joliet name is one where the names stay different but agree in their
        // first 103 bytes. The folder is left out when it is the checked folder itself.
        lines << QStringLiteral("clash: ") + names.join(QStringLiteral(" | ")) +
                     (clash.jolietName.isEmpty() ? QStringLiteral(" (same first 103 bytes)")
                                                 : QStringLiteral(" → ") + clash.jolietName) +
                     (clash.folder.isEmpty() ? QString()
                                             : QStringLiteral(" in ") + shown(clash.folder));
    }
    // Asks for genisoimage's findings by name, whichever builder the report is judged for, unlike
    // the lines that use judged().
    for (const UnstorableLink& link :
         report.findingsFor(BuilderKind::Genisoimage).unstorableLinks.items)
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
    // A final slash marks a folder, so "private/" and a file "private" give different lines.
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
inline QList<WalkedFolder> walkDisk(const QByteArray& root)
{
    QList<WalkedFolder> folders;
    // Relative paths go down the recursion and the root is put in front only to open a folder, so
    // the reported paths start below the root as in a described tree.
    const std::function<void(const QByteArray&, int)> walk = [&](const QByteArray& relative,
                                                                 int depth) {
        const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
        // A folder that cannot be opened still stands among its parent's entries but gets no
        // WalkedFolder of its own.
        DIR* directory = ::opendir(path.constData());
        if (!directory)
            return;
        WalkedFolder folder{relative, depth, {}};
        while (const dirent* item = ::readdir(directory)) {
            // Copied at once: the next readdir may overwrite the buffer the name lies in.
            const QByteArray name(item->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat status;
            // A link has to be seen as a link. If it were followed, it would pass for the file or
            // folder it points to, and a link to a parent folder would make the walk go round. An
            // entry that cannot be examined is skipped.
            if (::fstatat(dirfd(directory), item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            WalkedEntry entry{name, EntryKind::Unknown};
            if (S_ISREG(status.st_mode)) {
                entry.kind = EntryKind::RegularFile;
                entry.size = status.st_size;
                // Device and inode together identify a file, so two names of one hard-linked file
                // can be recognised.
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
                // readlinkat writes no terminating zero, so the length has to be passed on. Its -1
                // on failure becomes 0, an empty target.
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
        // Added before its subfolders are walked, so a parent comes before its children. The
        // directory is closed by now, and a deep tree does not pile up open descriptors.
        folders.append(folder);
        // The entry data is still shared with the local folder, and as_const keeps the loop from
        // copying it while the calls below append to folders.
        for (const WalkedEntry& entry : std::as_const(folders.last().entries)) {
            if (entry.kind == EntryKind::Folder)
                walk(relative.isEmpty() ? entry.name : relative + '/' + entry.name, depth + 1);
        }
    };
    walk({}, 0);
    return folders;
}

inline void makeFile(const QByteArray& path, qint64 size)
{
    // An existing file is emptied and written anew. O_CLOEXEC keeps the descriptor out of builder
    // processes started later.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", path.constData());
    // The whole contents are held in memory and have to go out in one write; a short write counts
    // as failure. That suits the few bytes the tests ask for, not large files.
    const QByteArray contents(size, 'x');
    const bool written = ::write(fd, contents.constData(), size_t(size)) == size;
    ::close(fd);
    if (!written)
        qFatal("cannot write %s", path.constData());
}

inline void makeFolder(const QByteArray& path)
{
    // Makes one level only: the parent has to exist, and a folder already there is an error.
    if (::mkdir(path.constData(), 0755) != 0)
        qFatal("cannot create %s", path.constData());
}

inline void makeLink(const QByteArray& target, const QByteArray& path)
{
    // The target is stored as given and need not exist. It comes first, as in symlink() itself.
    if (::symlink(target.constData(), path.constData()) != 0)
        qFatal("cannot create the link %s", path.constData());
}

// "a/b/c" from its pieces' lengths, each piece of one letter.
inline QByteArray pathOfPieces(std::initializer_list<int> lengths)
{
    // For example {2, 1} gives "cc/c": two pieces and the slash between them.
    QByteArrayList pieces;
    for (const int length : lengths)
        pieces.append(QByteArray(length, 'c'));
    return pieces.join('/');
}

// Sets a file's or folder's modification time, not following a link.
inline void setModified(const QByteArray& path, const QDateTime& time)
{
    // The first of the two is the access time, left as it is; the second is the modification time,
    // in whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(time.toSecsSinceEpoch()), 0}};
    if (::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot date %s", path.constData());
}

// Runs the embedded genisoimage with a build's options on folder (its path ending in '/') into
// image: its exit code, or -1 when it did not end within two minutes.
inline int runGenisoimage(const QString& folder, const QString& image)
{
    // Stays in scope until the process has ended, since the builder's path, environment and
    // working directory all come from it.
    const BuilderPayload payload(imageBuilder(BuilderKind::Genisoimage));
    QProcess builder;
    builder.setProcessEnvironment(payload.builderEnvironment());
    builder.setWorkingDirectory(payload.directory());
    // The arguments go over as a list with no shell between, so spaces in a path need no quoting.
    builder.start(payload.builderPath(),
                  {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-joliet-long"),
                   QStringLiteral("-jcharset"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                   QStringLiteral("-r"), QStringLiteral("-V"), QStringLiteral("T"),
                   QStringLiteral("-o"), image, folder});
    // A builder that could not be started also gives -1. One still running after the two minutes
    // is killed when the QProcess is destroyed on return.
    return builder.waitForFinished(120'000) ? builder.exitCode() : -1;
}

// Runs the embedded builder the way a build does, into image.
inline void buildImage(const QByteArray& folder, const QString& image)
{
    // A failure here leaves this function alone, not the test that called it. The caller has to
    // look at QTest::currentTestFailed() before it uses the image.
    QCOMPARE(runGenisoimage(QFile::decodeName(folder + '/'), image), 0);
}

// A fixture for the size estimate: lays itself out below root.
using Fixture = std::function<void(const QByteArray& root)>;

Q_DECLARE_METATYPE(Tree)
Q_DECLARE_METATYPE(BuilderKind)
Q_DECLARE_METATYPE(Fixture)
