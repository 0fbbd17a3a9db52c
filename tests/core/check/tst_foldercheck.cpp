#include "BuilderPayload.h"
#include "DisplayName.h"
#include "FolderCheck.h"
#include "FolderCheckText.h"
#include "ImageSize.h"
#include "NameCharsetGuess.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
            continue;
        }
        addFolder(parentOf(entry.path), true);
        folders[parentOf(entry.path)].entries.append(
            {nameOf(entry.path), entry.kind, entry.size, entry.readable});
    }
    return folders.values();
}

FolderCheckReport checked(const Tree& tree, const QString& charset, const QString& label,
                          qint64 freeBytes = PlentyOfSpace)
{
    FolderCheck check(charset);
    for (const WalkedFolder& folder : walkedFolders(tree))
        check.addFolder(folder);
    return check.report(label, freeBytes);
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
    for (const LargeFile& file : report.largeFiles.items)
        lines << QStringLiteral("large: ") + shown(file.path);
    for (const QByteArray& path : report.invalidNames.items)
        lines << QStringLiteral("invalid: ") + shown(path);
    if (!report.likelyCharsets.isEmpty())
        lines << QStringLiteral("likely: ") + report.likelyCharsets.join(QStringLiteral(" or "));
    for (const QByteArray& path : report.beyondBmpNames.items)
        lines << QStringLiteral("beyond BMP: ") + shown(path);
    for (const NameClash& clash : report.nameClashes.items) {
        QStringList names;
        for (const QByteArray& name : clash.names)
            names << shown(name);
        lines << QStringLiteral("clash: ") + names.join(QStringLiteral(" | ")) +
                     (clash.jolietName.isEmpty() ? QStringLiteral(" (same first 103 bytes)")
                                                 : QStringLiteral(" → ") + clash.jolietName) +
                     (clash.folder.isEmpty() ? QString()
                                             : QStringLiteral(" in ") + shown(clash.folder));
    }
    if (report.rrMovedClash())
        lines << QStringLiteral("rr_moved, deep: ") + shown(report.deepFolder);
    if (report.labelBeyondBmp)
        lines << QStringLiteral("label beyond BMP");
    if (report.tooManyBlocks())
        lines << QStringLiteral("too many blocks");
    if (report.notEnoughSpace())
        lines << QStringLiteral("not enough space");
    for (const CheckedEntry& entry : report.unreadable.items)
        lines << QStringLiteral("unreadable: ") + shown(entry.path) +
                     (entry.kind == EntryKind::Folder ? QStringLiteral("/") : QString());
    for (const NameChange& change : report.nameChanges.items)
        lines << QStringLiteral("change: ") + shown(change.path) + QStringLiteral(" → ") +
                     change.jolietName;
    for (const CheckedEntry& entry : report.specialEntries.items)
        lines << QStringLiteral("special: ") + shown(entry.path);
    if (report.labelChanged())
        lines << QStringLiteral("label: ") + report.jolietLabel;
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

// A fixture for the size estimate: lays itself out below root.
using Fixture = std::function<void(const QByteArray& root)>;

} // namespace

Q_DECLARE_METATYPE(Tree)
Q_DECLARE_METATYPE(Fixture)

class TestFolderCheck : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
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
    void unreadableQuestionText();
    void notesText_data();
    void notesText();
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
    QTest::newRow("names differing in byte 103")
        << utf8 << label << Tree{file(zhe51 + "a"), file(zhe51 + "b")} << QStringList{};
    QTest::newRow("same mapped names in different folders")
        << utf8 << label << Tree{file("x/a*b"), file("y/a?b")}
        << QStringList{"change: x/a*b → a_b", "change: y/a?b → a_b"};
    QTest::newRow("rr_moved and a folder 8 deep")
        << utf8 << label << Tree{folder("rr_moved"), folder(eightDeep)}
        << QStringList{"rr_moved, deep: " + QString(eightDeep)};
    QTest::newRow("file named rr_moved and a folder 8 deep")
        << utf8 << label << Tree{file("rr_moved"), folder(eightDeep + "/d9")}
        << QStringList{"rr_moved, deep: " + QString(eightDeep)};
    QTest::newRow("rr_moved and folders 7 deep")
        << utf8 << label << Tree{folder("rr_moved"), file(sevenDeep + "/file")} << QStringList{};
    QTest::newRow("RR_MOVED and a folder 8 deep")
        << utf8 << label << Tree{folder("RR_MOVED"), folder(eightDeep)} << QStringList{};
    QTest::newRow("rr_moved below the top")
        << utf8 << label << Tree{folder("d1/rr_moved"), folder(eightDeep)} << QStringList{};
    QTest::newRow("unreadable folder 8 deep still counts")
        << utf8 << label
        << Tree{folder("rr_moved"), TreeEntry{eightDeep, EntryKind::Folder, 0, false}}
        << QStringList{"rr_moved, deep: " + QString(eightDeep), "unreadable: " + eightDeep + "/"};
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
    QTest::newRow("links and special files")
        << utf8 << label
        << Tree{TreeEntry{"link", EntryKind::Symlink}, TreeEntry{"pipe", EntryKind::Fifo},
                TreeEntry{"dev/socket", EntryKind::Socket},
                TreeEntry{"dev/tty", EntryKind::CharDevice},
                TreeEntry{"dev/disk", EntryKind::BlockDevice}}
        << QStringList{"special: dev/disk", "special: dev/socket", "special: dev/tty",
                       "special: link", "special: pipe"};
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
    Tree huge;
    for (int i = 0; i < 2100; ++i)
        huge.append(file("part" + QByteArray::number(i), MaxImageFileBytes));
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
               !line.startsWith(QLatin1String("change")) &&
               !line.startsWith(QLatin1String("special")) &&
               !line.startsWith(QLatin1String("label:"));
    });
    QCOMPARE(report.refused(), refuses);
    QCOMPARE(refusalMessage(report).isEmpty(), !refuses);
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
    QTest::newRow("differing in byte 103")
        << QByteArrayList{zhe51 + "a", zhe51 + "b"} << false << false;
    QTest::newRow("103 units differing in the last")
        << QByteArrayList{a102 + "1", a102 + "2"} << false << false;
}

void TestFolderCheck::clashesAgreeWithTheBuilder()
{
    QFETCH(QByteArrayList, names);
    QFETCH(bool, builderAborts);

    Tree tree;
    for (const QByteArray& name : std::as_const(names))
        tree.append({name});
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), {});
    QTEST(report.nameClashes.count == 1, "clash");

    QTemporaryDir work;
    for (const QByteArray& name : std::as_const(names))
        TestSupport::writeFile(work.filePath(QStringLiteral("tree/") + QString::fromUtf8(name)),
                               {});
    const QString image = work.filePath(QStringLiteral("image.iso"));
    const BuilderPayload payload;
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
    if (report.nameClashes.count == 1 && !builderAborts) {
        // The builder wrote the same Joliet name twice.
        const QByteArray listing = TestSupport::isoinfo(
            {QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-i"), image});
        const QByteArray shared = report.nameClashes.items.first().jolietName.toLatin1();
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
    QTEST(likelyNameCharsets(names, chosen), "likely");
}

void TestFolderCheck::displayedNames_data()
{
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QString>("shown");

    QTest::newRow("valid UTF-8") << QByteArray("r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac")
                                 << u"résumé €"_qs;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9") << "caf\\xE9";
    QTest::newRow("cut short") << QByteArray("a\xe2\x82") << "a\\xE2\\x82";
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << "\\xC0\\xAF";
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << "\\xED\\xA0\\x80";
    QTest::newRow("line break") << QByteArray("two\nlines") << "two\\x0Alines";
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << u"😀"_qs;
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
            check.report(QStringLiteral("A label of many letters"), -1);
        return QStringList{refusalMessage(report).text, refusalMessage(report).details,
                           unreadableQuestion(report).details, jolietNotes(report).details,
                           QString::number(report.estimatedBlocks)};
    };

    FolderCheck sequential(QStringLiteral("UTF-8"));
    for (const WalkedFolder& folder : folders)
        sequential.addFolder(folder);

    QList<WalkedFolder> shuffled = folders;
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    FolderCheck parallel(QStringLiteral("UTF-8"));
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
    FolderCheck check(QStringLiteral("UTF-8"));
    check.addFolder(folder);
    const FolderCheckReport report = check.report({}, -1);
    QCOMPARE(report.nameChanges.count, FolderCheck::MaxListed + Extra);
    QCOMPARE(report.nameChanges.items.size(), FolderCheck::MaxListed);
    QCOMPARE(report.nameChanges.items.first().path, QByteArray("n000000?"));
    QCOMPARE(report.nameChanges.items.last().path, QByteArray("n009999?"));
    const CheckMessage notes = jolietNotes(report);
    QCOMPARE(notes.text, "10,005 names differ in the Joliet tree (what Windows shows).");
    QVERIFY(notes.details.endsWith(QStringLiteral("… and 5 more, not listed")));
}

void TestFolderCheck::refusalText()
{
    const FolderCheckReport report = checked({{"docs/caf\xe9.txt"},
                                              {"docs/na\xefve.txt"},
                                              {"film.mkv", EntryKind::RegularFile, 5'000'000'000}},
                                             QStringLiteral("UTF-8"), QStringLiteral("Image ISO"));
    const CheckMessage message = refusalMessage(report);
    QCOMPARE(message.text, "The image cannot be built:\n"
                           "1 file is too large for an image (over 4,294,967,294 bytes). Split "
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
             "The details list every one."_qs);
}

void TestFolderCheck::refusalBoxFitsTheScreen()
{
    // Every kind of refusal at once, each many times over, with long paths.
    Tree tree{{"rr_moved", EntryKind::Folder}, {"d1/d2/d3/d4/d5/d6/d7/d8", EntryKind::Folder}};
    const QByteArray longFolder = QByteArray(150, 'p') + '/';
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        tree.append({longFolder + "big" + n, EntryKind::RegularFile, MaxImageFileBytes + 1});
        tree.append({longFolder + "bad\xe9" + n});
        tree.append({longFolder + "emoji\xf0\x9f\x98\x80" + n});
        tree.append({longFolder + "x*" + n});
        tree.append({longFolder + "x?" + n});
    }
    for (int i = 0; i < 2100; ++i)
        tree.append({"huge/" + QByteArray::number(i), EntryKind::RegularFile, MaxImageFileBytes});
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), u"Label 😀"_qs, 1000);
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

void TestFolderCheck::unreadableQuestionText()
{
    const FolderCheckReport files = checked(
        {{"a/secret", EntryKind::RegularFile, 1, false}, {"b", EntryKind::RegularFile, 1, false}},
        QStringLiteral("UTF-8"), {});
    QCOMPARE(unreadableQuestion(files).text,
             "2 files cannot be read and would be left out of the image:\n"
             "    a/secret\n"
             "    b\n"
             "Build the image without them? Choose No to change their permissions first.");
    QCOMPARE(unreadableQuestion(files).details,
             "Files and folders that cannot be read (2):\na/secret\nb");

    const FolderCheckReport both =
        checked({{"a", EntryKind::RegularFile, 1, false}, {"private", EntryKind::Folder, 0, false}},
                QStringLiteral("UTF-8"), {});
    QVERIFY(unreadableQuestion(both).text.startsWith(QLatin1String(
        "1 file and 1 folder cannot be read: the image would lack the file and hold the folder "
        "empty:\n    a\n    private/\n")));
    QVERIFY(unreadableQuestion(checked({{"a"}}, QStringLiteral("UTF-8"), {})).isEmpty());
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
}

void TestFolderCheck::notesText()
{
    QFETCH(QString, charset);
    QFETCH(QString, label);
    QFETCH(Tree, tree);

    const CheckMessage notes = jolietNotes(checked(tree, charset, label));
    QTEST(notes.text, "sentence");
    QTEST(notes.details, "details");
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
               ":\n1 fichier est trop grand pour une image "
               "(plus de " +
               french.toString(MaxImageFileBytes) +
               " octets). Découpez-le ou déplacez-le ailleurs" + nbsp + ":\n    film.mkv (" +
               french.formattedDataSize(5'000'000'000, 2, QLocale::DataSizeIecFormat) + ")";
    QTest::newRow("fr: 2 large files")
        << "fr" << Tree{film, clip} << PlentyOfSpace << label
        << "\n2 fichiers sont trop grands pour une image (plus de " +
               french.toString(MaxImageFileBytes) +
               " octets). Découpez-les ou déplacez-les ailleurs" + nbsp + ":\n";
    QTest::newRow("en: 1 large file")
        << "en" << Tree{film} << PlentyOfSpace << label
        << "The image cannot be built:\n1 file is too large for an image (over " +
               english.toString(MaxImageFileBytes) +
               " bytes). Split it or move it out:\n    film.mkv (4.66 GiB)";
    QTest::newRow("en: 2 large files")
        << "en" << Tree{film, clip} << PlentyOfSpace << label
        << "\n2 files are too large for an image (over " + english.toString(MaxImageFileBytes) +
               " bytes). Split them or move them out:\n";
    QTest::newRow("fr: more than are listed")
        << "fr" << emoji << PlentyOfSpace << label
        << u"\n    n11😀 … et 9 autres\nLes détails les énumèrent tous."_qs;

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
    const QString shown = QStringList{refusalMessage(report).text, unreadableQuestion(report).text,
                                      jolietNotes(report).text}
                              .join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(part), qPrintable(shown));
}

void TestFolderCheck::estimateStaysBelowTheBuilder_data()
{
    QTest::addColumn<Fixture>("fixture");

    QTest::newRow("empty folder") << Fixture([](const QByteArray&) {});
    QTest::newRow("files of every size") << Fixture([](const QByteArray& root) {
        const qint64 sizes[] = {0, 1, 2047, 2048, 2049, 4096, 100'000, 1'000'000};
        for (int f = 0; f < 10; ++f) {
            const QByteArray folder = root + "/folder" + QByteArray::number(f);
            makeFolder(folder);
            for (int i = 0; i < 30; ++i)
                makeFile(folder + "/file-" + QByteArray::number(i) + ".dat", sizes[(i + f) % 8]);
        }
    });
    QTest::newRow("wide folder") << Fixture([](const QByteArray& root) {
        for (int i = 0; i < 1500; ++i)
            makeFile(root + "/a-rather-long-file-name-number-" + QByteArray::number(i) + ".txt",
                     10);
    });
    QTest::newRow("many folders") << Fixture([](const QByteArray& root) {
        for (int i = 0; i < 400; ++i) {
            const QByteArray folder = root + "/folder-with-a-long-name-" + QByteArray::number(i);
            makeFolder(folder);
            makeFile(folder + "/f", 3000);
        }
    });
    QTest::newRow("long and non-ASCII names") << Fixture([](const QByteArray& root) {
        for (int length = 20; length <= 240; length += 11)
            makeFile(root + '/' + QByteArray::number(length) + QByteArray(length, 'n'), 10);
        for (int count = 5; count <= 60; count += 5) {
            QByteArray name = QByteArray::number(count);
            for (int i = 0; i < count; ++i)
                name += "\xd0\x96";
            makeFile(root + '/' + name, 10);
            makeFolder(root + "/d" + name);
        }
    });
    QTest::newRow("dotted names") << Fixture([](const QByteArray& root) {
        for (const char* name : {"x.tar.gz", "a.b.c.d", ".hidden", "README", "z.", "....",
                                 "v.1.2.3.4.5.6.7.8.9.10.11.12", "file.with.many.dots.tar.bz2"})
            makeFile(root + '/' + name, 100);
        makeFolder(root + "/dir.with.dots");
        makeFolder(root + "/.config");
    });
    QTest::newRow("deep folders") << Fixture([](const QByteArray& root) {
        QByteArray folder = root;
        for (int depth = 1; depth <= 12; ++depth) {
            folder += "/level" + QByteArray::number(depth);
            makeFolder(folder);
            makeFile(folder + "/file", 5000);
        }
    });
    QTest::newRow("links, FIFOs, sockets and hard links") << Fixture([](const QByteArray& root) {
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
    });
}

void TestFolderCheck::estimateStaysBelowTheBuilder()
{
    QFETCH(Fixture, fixture);

    QTemporaryDir work;
    const QByteArray root = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(root);
    fixture(root);

    FolderCheck check(QStringLiteral("UTF-8"));
    for (const WalkedFolder& folder : walkDisk(root))
        check.addFolder(folder);
    const qint64 estimate = check.report(QStringLiteral("label"), -1).estimatedBlocks;

    const BuilderPayload payload;
    QProcess builder;
    builder.setProcessEnvironment(payload.builderEnvironment());
    builder.setWorkingDirectory(payload.directory());
    builder.start(payload.builderPath(),
                  {QStringLiteral("-quiet"), QStringLiteral("-print-size"), QStringLiteral("-J"),
                   QStringLiteral("-joliet-long"), QStringLiteral("-jcharset"),
                   QStringLiteral("UTF-8"), QStringLiteral("-l"), QStringLiteral("-r"),
                   QStringLiteral("-V"), QStringLiteral("label"), QFile::decodeName(root + '/')});
    QVERIFY(builder.waitForFinished(120'000));
    QCOMPARE(builder.exitCode(), 0);
    bool isNumber = false;
    const qint64 real = builder.readAllStandardOutput().trimmed().toLongLong(&isNumber);
    QVERIFY(isNumber);
    qInfo("estimate %lld blocks, builder %lld blocks", estimate, real);
    QVERIFY2(estimate <= real, qPrintable(QStringLiteral("%1 > %2").arg(estimate).arg(real)));
    // Close: within 1% or a few blocks.
    QVERIFY2(real - estimate <= std::max<qint64>(4, real / 100),
             qPrintable(QStringLiteral("%1 far below %2").arg(estimate).arg(real)));
}

QTEST_MAIN(TestFolderCheck)
#include "tst_foldercheck.moc"
