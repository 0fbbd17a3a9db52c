/*
 * Checks what FolderCheck finds in a folder and what the messages then tell the user. Most tests
 * describe a tree in a table row, pass it through checked() and compare the lines of findings(),
 * along with whether the report refuses the build or asks a question. The tests whose names end in
 * AgreeWithTheBuilder lay out a real folder, run genisoimage on it and hold the image against what
 * the check foretold; they are skipped where that builder is not embedded. A report speaks for one
 * builder at a time, so judgeFor() has to come before refused(), judged() or a message when a test
 * is about a given builder.
 */
#include "core/check/CheckFixture.h"

using namespace Qt::StringLiterals;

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
    void sameReportFromAnyThreadsInAnyOrder();
    void keepsTheFirstFindingsInPathOrder();
    void notesAgreeWithTheBuilder();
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
    // 103 UTF-16 units is the length at which genisoimage cuts a Joliet name, so this name just
    // fits and one more letter gets cut.
    const QByteArray units103(103, 'a');
    // Seven levels are still stored in place; the eighth is the first that the builder moves into
    // rr_moved.
    QByteArray sevenDeep = "d1/d2/d3/d4/d5/d6/d7";
    const QByteArray eightDeep = sevenDeep + "/d8";

    QTest::newRow("clean tree") << utf8 << label
                                << Tree{file("a.txt"), file("dir/b.txt"), folder("empty")}
                                << QStringList{};
    // 2^32 - 1 bytes is the first size refused, and the next row's size, one byte less, the last
    // one taken.
    QTest::newRow("file of 4,294,967,295 bytes")
        << utf8 << label << Tree{file("video/big.bin", 4'294'967'295), file("small")}
        << QStringList{"large: video/big.bin"};
    QTest::newRow("file of 4,294,967,294 bytes")
        << utf8 << label << Tree{file("big.bin", 4'294'967'294)} << QStringList{};
    // The lone byte E9 is no valid UTF-8. The report names the file and suggests charsets in which
    // the name can be read.
    QTest::newRow("Latin-1 name with UTF-8")
        << utf8 << label << Tree{file("caf\xe9.txt"), file("ok.txt")}
        << QStringList{"invalid: caf\\xE9.txt", "likely: iso8859-1 or CP1252"};
    // The folder and the file in it each get a line, with the full path. In these literals a hex
    // escape swallows any hex digits after it, so a new name must not put a letter from a to f or
    // a digit straight after one.
    QTest::newRow("invalid folder name and what lies in it")
        << utf8 << label << Tree{file("\xc9t\xe9/r\xe9sum\xe9.doc")}
        << QStringList{"invalid: \\xC9t\\xE9", "invalid: \\xC9t\\xE9/r\\xE9sum\\xE9.doc",
                       "likely: iso8859-1 or CP1252"};
    QTest::newRow("accented UTF-8 name with UTF-8")
        << utf8 << label << Tree{file("caf\xc3\xa9.txt")} << QStringList{};
    // U+1F600 lies above U+FFFF and takes two UTF-16 units, which is more than genisoimage's
    // Joliet names can express.
    QTest::newRow("emoji with UTF-8") << utf8 << label << Tree{file("smile\xf0\x9f\x98\x80.txt")}
                                      << QStringList{"beyond BMP: smile😀.txt"};
    // A single-byte charset can fail too: CP1252 assigns no character to 81, while CP850 does.
    QTest::newRow("byte unassigned in CP1252") << "CP1252" << label << Tree{file("x\x81y")}
                                               << QStringList{"invalid: x\\x81y", "likely: CP850"};
    // Both '*' and '?' become '_', so two of the names turn into "a_b" and clash. "a_c" stays
    // apart and is not mentioned. The clash comes first and then one change line for each renamed
    // file.
    QTest::newRow("names the mapping makes one")
        << utf8 << label << Tree{file("docs/a*b"), file("docs/a?b"), file("docs/a_c")}
        << QStringList{"clash: a*b | a?b → a_b in docs", "change: docs/a*b → a_b",
                       "change: docs/a?b → a_b"};
    // A name that needs no change can still be part of a clash, but only the renamed one gets a
    // change line.
    QTest::newRow("a mapped name meets an existing one")
        << utf8 << label << Tree{file("a:b"), file("a_b")}
        << QStringList{"clash: a:b | a_b → a_b", "change: a:b → a_b"};
    // 104 units each, differing only in the last, which the cut removes: all three end up as the
    // same 103 letters.
    QTest::newRow("names the cut makes one")
        << utf8 << label << Tree{file(units103 + "1"), file(units103 + "2"), file(units103 + "3")}
        << QStringList{"clash: " + QString(units103 + "1 | " + units103 + "2 | " + units103 +
                                           "3 → " + units103),
                       "change: " + QString(units103 + "1 → " + units103),
                       "change: " + QString(units103 + "2 → " + units103),
                       "change: " + QString(units103 + "3 → " + units103)};
    // 102 + 1 = 103 units, so nothing is cut and the differing last letter survives.
    QTest::newRow("103 units differing in the last")
        << utf8 << label << Tree{file(units103.first(102) + "1"), file(units103.first(102) + "2")}
        << QStringList{};
    // Each of these letters takes two bytes in UTF-8 but one UTF-16 unit, so 51 of them make 102
    // bytes. With "xa" and "xb" added, byte 103 is the same "x" and the difference lies in byte
    // 104. At 53 units the Joliet names are not cut and stay different, which is why this clash
    // carries no Joliet name.
    const QByteArray zhe51 = QString(51, u'Ж').toUtf8();
    QTest::newRow("names sharing their first 103 bytes")
        << utf8 << label << Tree{file(zhe51 + "xa"), file(zhe51 + "xb")}
        << QStringList{"clash: " + QString::fromUtf8(zhe51 + "xa | " + zhe51 + "xb") +
                       " (same first 103 bytes)"};
    // 102 + 1 = 103 bytes: the shorter name is wholly equal to the first 103 bytes of the longer
    // one, and that is enough to clash.
    QTest::newRow("a name of exactly 103 bytes and a longer one")
        << utf8 << label << Tree{file(zhe51 + "x"), file(zhe51 + "xb")}
        << QStringList{"clash: " + QString::fromUtf8(zhe51 + "x | " + zhe51 + "xb") +
                       " (same first 103 bytes)"};
    QTest::newRow("names differing in byte 103")
        << utf8 << label << Tree{file(zhe51 + "a"), file(zhe51 + "b")} << QStringList{};
    // Names are compared within one folder only, so the same mapped name in x and in y is two
    // changes and no clash.
    QTest::newRow("same mapped names in different folders")
        << utf8 << label << Tree{file("x/a*b"), file("y/a?b")}
        << QStringList{"change: x/a*b → a_b", "change: y/a?b → a_b"};
    // genisoimage puts folders that lie too deep into a folder rr_moved of its own at the top. An
    // entry of that name already there gets in its way, and the build is refused, but only if some
    // folder really has to move.
    QTest::newRow("rr_moved and a folder 8 deep")
        << utf8 << label << Tree{folder("rr_moved"), folder(eightDeep)}
        << QStringList{"rr_moved, deep: " + QString(eightDeep), "moved: " + QString(eightDeep)};
    // A plain file of that name is in the way just as a folder is. The folder reported is the one
    // at depth 8, not "d9" below it, which goes along with its parent.
    QTest::newRow("file named rr_moved and a folder 8 deep")
        << utf8 << label << Tree{file("rr_moved"), folder(eightDeep + "/d9")}
        << QStringList{"rr_moved, deep: " + QString(eightDeep), "moved: " + QString(eightDeep)};
    // The file's path has eight pieces, but only folders are moved and its folder lies at depth 7,
    // so rr_moved does no harm.
    QTest::newRow("rr_moved and folders 7 deep")
        << utf8 << label << Tree{folder("rr_moved"), file(sevenDeep + "/file")} << QStringList{};
    // The name is compared with its letter case, so this one is not in the way and just the note
    // about the move remains.
    QTest::newRow("RR_MOVED and a folder 8 deep")
        << utf8 << label << Tree{folder("RR_MOVED"), folder(eightDeep)}
        << QStringList{"moved: " + QString(eightDeep)};
    // Only the top of the tree matters, since that is where the builder makes its own rr_moved.
    QTest::newRow("rr_moved below the top")
        << utf8 << label << Tree{folder("d1/rr_moved"), folder(eightDeep)}
        << QStringList{"moved: " + QString(eightDeep)};
    // What lies in the folder is unknown, but the folder itself is still an entry at depth 8 and
    // has to be moved.
    QTest::newRow("unreadable folder 8 deep still counts")
        << utf8 << label
        << Tree{folder("rr_moved"), TreeEntry{eightDeep, EntryKind::Folder, 0, false}}
        << QStringList{"rr_moved, deep: " + QString(eightDeep), "unreadable: " + eightDeep + "/",
                       "moved: " + QString(eightDeep)};
    // Findings come sorted by path, not in the order of the tree: "private/" precedes
    // "secret.txt", though it is listed after it here.
    QTest::newRow("unreadable entries are asked about")
        << utf8 << label
        << Tree{TreeEntry{"secret.txt", EntryKind::RegularFile, 5, false},
                TreeEntry{"private", EntryKind::Folder, 0, false}, file("open.txt")}
        << QStringList{"unreadable: private/", "unreadable: secret.txt"};
    QTest::newRow("an unreadable file's size does not matter")
        << utf8 << label << Tree{TreeEntry{"big.bin", EntryKind::RegularFile, 5'000'000'000, false}}
        << QStringList{"unreadable: big.bin"};
    // Entries left out of the image are not judged by name. The unreadable "a*b" would become
    // "a_b" just as "a?b" does, yet there is no clash, and the invalid byte in the other name goes
    // unmentioned.
    QTest::newRow("an unreadable file's name does not matter")
        << utf8 << label
        << Tree{TreeEntry{"caf\xe9", EntryKind::RegularFile, 5, false},
                TreeEntry{"a*b", EntryKind::RegularFile, 5, false}, file("a?b")}
        << QStringList{"unreadable: a*b", "unreadable: caf\\xE9", "change: a?b → a_b"};
    // The image makes everything readable by everyone: what others may not read on disk is
    // asked about, a private folder named alone.
    const auto withMode = [](const QByteArray& path, EntryKind kind, mode_t permissions,
                             bool readable = true) {
        // Size 1 for each kind. The readable flag is passed separately, since these rows are about
        // what others may read, while the flag is about the user running the check.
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
    // Only the bits for others count: 0604 shuts out the group and is still not private, while
    // 0640 in the row above is.
    QTest::newRow("private: file 0644 and 0604 are not")
        << utf8 << label << Tree{withMode("passwd", regular, 0644), withMode("odd", regular, 0604)}
        << QStringList{};
    // The file in the folder is private by its own mode too, but others cannot reach it through
    // the closed folder, so naming the folder says it all. The walk marks this with
    // closedToOthersAbove.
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
    // Others could open a file here whose name they know, yet not list the folder. Having only one
    // of the two rights still makes the folder private.
    QTest::newRow("private: folder 0711, entered but not listed by others")
        << utf8 << label << Tree{withMode("drop", dir, 0711), withMode("drop/note", regular, 0644)}
        << QStringList{"private: drop/"};
    QTest::newRow("private: folder 0755 is not, its private file is")
        << utf8 << label
        << Tree{withMode("docs", dir, 0755), withMode("docs/open", regular, 0644),
                withMode("docs/diary", regular, 0600)}
        << QStringList{"private: docs/diary"};
    // The inner folder is private by its own mode as well. The mark set by the walk reaches down
    // through "home/deep", which is open in itself, so one line stands for the whole branch.
    QTest::newRow("private: entries deep below a private folder go with it")
        << utf8 << label
        << Tree{withMode("home", dir, 0700), withMode("home/deep", dir, 0755),
                withMode("home/deep/inner", dir, 0700),
                withMode("home/deep/inner/key", regular, 0600),
                withMode("home/deep/inner/x", regular, 0644)}
        << QStringList{"private: home/"};
    QTest::newRow("private: an empty private folder holds nothing to tell")
        << utf8 << label << Tree{withMode("empty", dir, 0700)} << QStringList{};
    // The permissions given here never reach the check, because walkedFolders() passes a mode on
    // for regular files and folders alone.
    QTest::newRow("private: a link's own permissions do not count")
        << utf8 << label
        << Tree{withMode("link", EntryKind::Symlink, 0), withMode("pipe", EntryKind::Fifo, 0600)}
        << QStringList{"special: link", "special: pipe"};
    // Unreadable takes precedence: the file does not get into the image, so nothing private of it
    // could be shown to others.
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
    // Both names have four bytes, so the targets alone decide: 347 bytes fit and 348 do not. A
    // link that cannot be stored is still listed as special. The linkTargets rows work out where
    // the limit comes from.
    QTest::newRow("link targets the image cannot hold")
        << utf8 << label
        << Tree{TreeEntry{"docs/long", EntryKind::Symlink, 0, true, QByteArray(348, 'a')},
                TreeEntry{"docs/link", EntryKind::Symlink, 0, true, QByteArray(347, 'a')}}
        << QStringList{"link target: docs/long (348 bytes)", "special: docs/link",
                       "special: docs/long"};
    // genisoimage enters links in the Joliet tree's name check, so the link "a*b" meets the file
    // "a_b" there. The rows for xorriso further down expect otherwise.
    QTest::newRow("special entries' names clash too")
        << utf8 << label << Tree{TreeEntry{"a*b", EntryKind::Symlink}, file("a_b")}
        << QStringList{"clash: a*b | a_b → a_b", "change: a*b → a_b", "special: a*b"};
    // In iso8859-1 each byte is a character, so the name is not invalid. The two bytes C3 A9 of
    // one letter are read as two letters, and the user is told of the changed name instead.
    QTest::newRow("UTF-8 name read as iso8859-1")
        << "iso8859-1" << label << Tree{file("caf\xc3\xa9.txt"), file("plain.txt")}
        << QStringList{"change: café.txt → cafÃ©.txt"};
    QTest::newRow("Latin-1 name read as iso8859-1")
        << "iso8859-1" << label << Tree{file("caf\xe9.txt")} << QStringList{};
    // The tab is shown escaped on the left and replaced by '_' on the right. The long name comes
    // first because the changes are sorted by path.
    QTest::newRow("control character and long name")
        << utf8 << label << Tree{file("tab\there"), file(units103 + "xyz")}
        << QStringList{"change: " + QString(units103 + "xyz → " + units103),
                       "change: tab\\x09here → tab_here"};
    // A Joliet label holds 16 characters: the last three of the 19 are cut and the user is told
    // what remains. The next row just fits.
    QTest::newRow("label of 19 characters") << utf8 << "0123456789abcdefXYZ" << Tree{file("a")}
                                            << QStringList{"label: 0123456789abcdef"};
    QTest::newRow("label of 16 characters")
        << utf8 << "0123456789abcdef" << Tree{file("a")} << QStringList{};
    QTest::newRow("label with a reserved character")
        << utf8 << "Backup 1:2" << Tree{file("a")} << QStringList{"label: Backup 1_2"};
    QTest::newRow("label with an emoji")
        << utf8 << "Photos 😀" << Tree{file("a")} << QStringList{"label beyond BMP"};
    // Without a charset no name can be judged, and this one line is expected alone.
    QTest::newRow("charset the builder does not know")
        << "MuleLao-1" << label << Tree{file("a")} << QStringList{"unknown charset"};
    // Notes for the success box.
    QByteArray twentyDeep = eightDeep;
    // Adds d9 to d21, so the path ends 21 levels deep and the last folder lies just below the
    // third one to be moved.
    for (int i = 9; i <= 21; ++i)
        twentyDeep += "/d" + QByteArray::number(i);
    // A moved folder starts again at depth 2, as rr_moved/d8. Six levels further down, d14 would
    // be at depth 8 once more and is moved in turn, and so is d20. In the e branch nothing below
    // e8 gets deep enough for a second move.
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
    // Just one final slash is dropped. "Lyon//" keeps both, and "/" and "//" stay whole, so of the
    // six links only "city" and "dot" get a target line.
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
    // Left out of the image, so its year 2200 gives no year line, only the one for being
    // unreadable.
    TreeEntry unreadableDated = dated("secret", 2200, EntryKind::RegularFile);
    unreadableDated.readable = false;
    // The year is stored in one byte as years since 1900, so the image holds 1900 to 2155 and
    // genisoimage lets other years wrap round at 256. For 2200 that is 300 - 256 = 44, read as
    // 1944; for 1850 it is -50 + 256 = 206, read as 2106; and 3000 gives 1100 - 4 * 256 = 76, read
    // as 1976. The entry with the empty path is the checked folder itself, hence the two spaces in
    // its line.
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
    // Files and folders are compared together, accented letters count as well, and groups form
    // within one folder: "x/README" has no partner there and is not listed. These names are
    // different in the image, so the group is a note and does not stop the build.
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
    // Case is compared after mapping. "a*b" and "a?b" both become "a_b", which is a clash; "A_B"
    // differs from that in case only and joins them in the note, where the names stand as they are
    // on disk.
    QTest::newRow("letter case told apart once mapped: a clash")
        << utf8 << label << Tree{file("a*b"), file("a?b"), file("A_B")}
        << QStringList{"clash: a*b | a?b → a_b", "change: a*b → a_b", "change: a?b → a_b",
                       "case: A_B | a*b | a?b"};
    // A file of this size fills 2^21 blocks of 2,048 bytes, so 2,048 of them already reach 2^32
    // blocks and 2,100 are past it. Each file alone is within the limit, so no "large" line
    // appears.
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

    // Judged without a call to judgeFor(); the rows expect genisoimage's limits, such as its
    // largest file size.
    const FolderCheckReport report = checked(tree, charset, label);
    QCOMPARE(findings(report), expected);
    // Whether the build must be refused is worked out from the expected lines: any line that does
    // not start with one of these words counts as a refusal. A new kind of note in findings() has
    // to be added here. The colons matter: "label:" is a note while "label beyond BMP" refuses,
    // and "target:" is a note while "link target:" refuses.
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
    // A report can both refuse and ask, as with an unreadable folder that lies too deep beside an
    // rr_moved, so the two are checked apart.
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
    // genisoimage refuses the same target for a reason of its own, its limit for the whole link
    // being lower; the text must not quote xorriso's 1,024 bytes.
    QTest::newRow("link target of 1,024 bytes, genisoimage")
        << Tree{link("l", target(1024))} << Genisoimage
        << QStringLiteral("a target the image cannot hold");
    // 256 bytes are far below the limit for a whole target, so this row meets the limit of a
    // single piece alone.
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
    // One byte past genisoimage's limit. The next row gives the same file to xorriso, which takes
    // it.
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
    // Has to come before the next lines: refused() and refusalMessage() answer for the builder
    // judged last.
    report.judgeFor(builder);
    QCOMPARE(report.refused(), !refusal.isEmpty());
    const QString text = refusalMessage(report).text;
    // The empty fragment needs a case of its own, because contains() is true of any text when
    // asked for an empty string.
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
    // genisoimage cuts after 103 units and the extension goes with the rest.
    QTest::newRow("long name with an extension, genisoimage")
        << Tree{{a150 + ".txt"}} << qsizetype(5) << Genisoimage
        << QStringList{"change: " + a150 + ".txt → " + QString(103, u'a')} << false;
    // xorriso shortens the part before the extension instead: 100 letters and ".txt" make 104
    // units, one more than genisoimage leaves.
    QTest::newRow("long name with an extension, xorriso")
        << Tree{{a150 + ".txt"}} << qsizetype(5) << Xorriso
        << QStringList{"change: " + a150 + ".txt → " + a100 + ".txt"} << false;
    // What genisoimage refuses, xorriso builds with a '_' for the whole character, so the same
    // name is an error in this row and a change in the next.
    QTest::newRow("emoji, genisoimage")
        << Tree{{"e\xf0\x9f\x98\x80x.txt"}} << qsizetype(5) << Genisoimage
        << QStringList{u"beyond BMP: e😀x.txt"_s} << true;
    QTest::newRow("emoji, xorriso") << Tree{{"e\xf0\x9f\x98\x80x.txt"}} << qsizetype(5) << Xorriso
                                    << QStringList{u"change: e😀x.txt → e_x.txt"_s} << false;
    // That replacement can make two names one: "x_" exists already, and then xorriso is refused
    // too.
    QTest::newRow("emoji and _ alike, xorriso")
        << Tree{{"x\xf0\x9f\x98\x80"}, {"x_"}} << qsizetype(5) << Xorriso
        << QStringList{u"clash: x_ | x😀 → x_"_s, u"change: x😀 → x_"_s} << true;
    // genisoimage treats the DEL character as one to replace, while xorriso leaves the name alone.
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
    // The extension survives the cut, so 102 letters with ".a" and 102 with ".b" stay different
    // where genisoimage's plain cut makes one name of both.
    QTest::newRow("alike in the first 103 bytes, xorriso")
        << Tree{{QByteArray(103, 'n') + ".a"}, {QByteArray(103, 'n') + ".b"}} << qsizetype(5)
        << Xorriso
        << QStringList{"change: " + QString(103, u'n') + ".a → " + QString(102, u'n') + ".a",
                       "change: " + QString(103, u'n') + ".b → " + QString(102, u'n') + ".b"}
        << false;
    QTest::newRow("years, genisoimage")
        << Tree{dated("new", 2200), dated("old", 1850)} << qsizetype(5) << Genisoimage
        << QStringList{"year: new 2200 → 1944", "year: old 1850 → 2106"} << false;
    // xorriso does not wrap round as genisoimage does but takes the nearest year the byte can
    // hold: 2155 for 2200 and 1900 for 1850.
    QTest::newRow("years, xorriso")
        << Tree{dated("new", 2200), dated("old", 1850)} << qsizetype(5) << Xorriso
        << QStringList{"year: new 2200 → 2155", "year: old 1850 → 1900"} << false;
    // The folder's path, '/', the path inside.
    const QByteArray f100(100, 'f');
    // The file adds 101 bytes, its slash and 100 letters, to the checked folder's path, so the
    // subtraction leaves exactly the total in the row's name. 4,095 bytes pass and 4,096 do not,
    // with either builder. The folder "d" adds 2 bytes, and 4,092 is a length both still take.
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
    // For folders genisoimage's limit is lower than for files: 4,093 bytes are refused, while the
    // next row has xorriso taking 4,095.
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
    // Checks for one builder alone, unlike checked(). The made-up path is folderBytes long in all:
    // one slash and folderBytes - 1 letters.
    FolderCheck check(charset, {builder}, "/" + QByteArray(folderBytes - 1, 'p'));
    for (const WalkedFolder& folder : walkedFolders(tree))
        check.addFolder(folder);
    FolderCheckReport report = check.report(QStringLiteral("T"), "T", PlentyOfSpace);
    QVERIFY(report.refusedFor(builder) == refused);
    // The builder that was not asked for counts as refused, so a report cannot be used for a
    // builder it was never checked against.
    QVERIFY(report.refusedFor(builder == BuilderKind::Genisoimage ? BuilderKind::Xorriso
                                                                  : BuilderKind::Genisoimage));
    report.judgeFor(builder);
    QStringList lines = findings(report);
    // Added after the lines of findings(), so the long paths come last in the expected lists.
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
    // Together with the entries below this gives one of each thing the notes mention: a link, a
    // FIFO, a name and a label with a character beyond the BMP, and a year the image cannot hold.
    TreeEntry future{"plan", EntryKind::RegularFile};
    future.modified =
        QDateTime(QDate(2200, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    FolderCheckReport report = checked(
        Tree{{"l", EntryKind::Symlink}, {"p", EntryKind::Fifo}, {"e\xf0\x9f\x98\x80"}, future},
        QStringLiteral("UTF-8"), u"Photos 😀"_s);
    QVERIFY(report.refusedFor(BuilderKind::Genisoimage));
    // One report serves both builders: the tree is not checked again, only judged anew.
    // genisoimage refuses it for the emoji, and xorriso can build it.
    report.judgeFor(BuilderKind::Xorriso);
    QVERIFY(!report.refused());
    const CheckMessage notes = successNotes(report);
    // xorriso 1.5.8 and later keep such a date whole in the Rock Ridge tree.
    const QString dates =
        imageBuilder(BuilderKind::Xorriso).rockRidgeKeepsEveryDate()
            ? QStringLiteral("1 date before 1900 or after 2155 is kept in the Rock Ridge tree "
                             "(what Linux shows) but stored in the Joliet tree (what Windows "
                             "shows) as the nearest date it holds: 1 January 1900, 00:00:00, or "
                             "31 December 2155, 23:59:59 (UTC).")
            : QStringLiteral("1 date before 1900 or after 2155 is stored as the nearest date the "
                             "image holds: 1 January 1900, 00:00:00, or 31 December 2155, "
                             "23:59:59 (UTC).");
    // The counts follow from the tree: the emoji's file is the one changed name, the link and the
    // FIFO are the two missing entries, and "Photos _" is the label after replacement.
    QCOMPARE(notes.text,
             QStringLiteral("1 name differs, 2 links or special files are missing and the volume "
                            "name reads \"Photos _\" in the Joliet tree (what Windows shows).\n") +
                 dates);
    QVERIFY2(notes.details.contains(QStringLiteral(
                 "Links and special files, not in the Joliet tree (what Windows shows) (2):\n"
                 "l (symbolic link)\n"
                 "p (FIFO)")),
             qPrintable(notes.details));
    QVERIFY2(notes.details.contains(u"e😀 → e_"_s), qPrintable(notes.details));
    // xorriso's nearest year, 2155, and not the 1944 that genisoimage would store.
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
    // A 4-byte name leaves 110 - 4 - 5 = 101 bytes in the directory record, and the further entry
    // holds 255 - 5 = 250. Each part of a cut piece costs 2 bytes, so 99 + 248 = 347 letters fit.
    QTest::newRow("one piece, 4-byte name: 347 bytes")
        << QByteArray("link") << QByteArray(347, 'a') << false;
    QTest::newRow("one piece, 4-byte name: 348 bytes")
        << QByteArray("link") << QByteArray(348, 'a') << true;
    // Two letters of two bytes each: the limit equals that of the 4-byte "link" and not that of a
    // name of two.
    QTest::newRow("name counted in bytes: 347")
        << QByteArray("\xc3\xa9\xc3\xa9") << QByteArray(347, 'a') << false;
    QTest::newRow("name counted in bytes: 348")
        << QByteArray("\xc3\xa9\xc3\xa9") << QByteArray(348, 'a') << true;
    // 110 - 90 - 5 = 15 bytes are left, which is 13 letters, and 13 + 248 = 261.
    QTest::newRow("90-byte name: 261 bytes") << name90 << QByteArray(261, 'a') << false;
    QTest::newRow("90-byte name: 262 bytes") << name90 << QByteArray(262, 'a') << true;
    // With one more byte in the name the record takes no part of the target, and the 248 letters
    // of the further entry are all there is.
    QTest::newRow("91-byte name, nothing in the record: 248 bytes")
        << name91 << QByteArray(248, 'a') << false;
    QTest::newRow("91-byte name, nothing in the record: 249 bytes")
        << name91 << QByteArray(249, 'a') << true;
    // A piece this long needs more than the further entry holds, so it fits only where the record
    // can take its beginning, which the 91-byte name does not allow.
    QTest::newRow("255-byte piece, short name")
        << QByteArray("link") << QByteArray(255, 'a') << false;
    QTest::newRow("255-byte piece, 91-byte name") << name91 << QByteArray(255, 'a') << true;
    // 94 letters cost 96 of the 101 bytes. The "c" would need 3 of the 5 left but goes to the
    // further entry, where 3 + 2 + 245 = 250 just fits; one more letter is too many.
    QTest::newRow("5 bytes left keep out a 1-byte piece")
        << QByteArray("link") << QByteArray(94, 'b') + "/c/" + QByteArray(245, 'd') << false;
    QTest::newRow("5 bytes left keep out a 1-byte piece, one more byte")
        << QByteArray("link") << QByteArray(94, 'b') + "/c/" + QByteArray(246, 'd') << true;
    // 97 letters cost 99 bytes, and "." costs only its 2, so it still goes into the record and the
    // further entry is free for 248 letters. With 98 letters a single byte is left, "." moves on,
    // and 2 + 250 is over the limit.
    QTest::newRow("2 bytes left take a \".\"")
        << QByteArray("link") << QByteArray(97, 'b') + "/./" + QByteArray(248, 'd') << false;
    QTest::newRow("1 byte left does not")
        << QByteArray("link") << QByteArray(98, 'b') + "/./" + QByteArray(248, 'd') << true;
    // The first piece is 99 letters and a dot. The cut after 99 leaves "." alone, which costs 2
    // bytes as if it were a real "." piece: 2 + 2 + 246 = 250. In the next row the remainder is
    // "a" at 3 bytes, making 251.
    QTest::newRow("a cut leaving \".\"")
        << QByteArray("link") << QByteArray(99, 'x') + "./" + QByteArray(246, 'd') << false;
    QTest::newRow("a cut leaving one letter")
        << QByteArray("link") << QByteArray(99, 'x') + "a/" + QByteArray(246, 'd') << true;
    QTest::newRow("a trailing / costs nothing")
        << QByteArray("link") << QByteArray(347, 'a') + '/' << false;
    // The root takes 2 bytes of the record, so 97 letters go there instead of 99, and 97 + 248 =
    // 345 letters are the most.
    QTest::newRow("a leading / costs 2 bytes: 346")
        << QByteArray("link") << '/' + QByteArray(345, 'a') << false;
    QTest::newRow("a leading / costs 2 bytes: 347")
        << QByteArray("link") << '/' + QByteArray(346, 'a') << true;
    // The 244 letters cost 246, the empty piece between the two slashes 2 and "b" 3, which makes
    // 251. Without the empty piece it is 249.
    QTest::newRow("an empty piece costs 2 bytes") << name91 << QByteArray(244, 'a') + "//b" << true;
    QTest::newRow("without it") << name91 << QByteArray(244, 'a') + "/b" << false;
    // Each ".." costs 2 bytes whatever its length on disk: 50 go into the 101 bytes of the record
    // and 125 into the 250 of the further entry, 175 in all.
    QTest::newRow("175 times ../, 524 bytes")
        << QByteArray("link") << QByteArray("../").repeated(175) << false;
    QTest::newRow("176 times ../") << QByteArray("link") << QByteArray("../").repeated(176) << true;
    QTest::newRow("4,095 bytes") << QByteArray("link") << QByteArray(4095, 'a') << true;
    QTest::newRow("short") << QByteArray("link") << QByteArray("../lib/libfoo.so.1") << false;
    // Shorter than the 347 bytes that fit as one piece, yet refused: 319 letters and 17 * 2 bytes
    // make 353, while both places together hold 351.
    QTest::newRow("335 bytes of 17 pieces")
        << QByteArray("link")
        << pathOfPieces({16, 36, 25, 27, 9, 24, 23, 24, 14, 1, 17, 28, 4, 35, 14, 1, 20}) + "e"
        << true;
    QByteArray segments;
    for (int i = 1; i <= 32; ++i)
        segments += "segment" + QByteArray::number(i).rightJustified(2, '0') + '/';
    // Here too the number of pieces decides: 32 * (9 + 2) + 5 = 357 bytes for a target of 323.
    QTest::newRow("32 segments") << QByteArray("link") << segments + "end" << true;
}

void TestFolderCheck::linkTargets()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, target);
    QFETCH(bool, refused);

    // The link lies in a subfolder to show that the report gives its path from the checked folder,
    // while the limit counts the bytes of the name alone.
    const FolderCheckReport report =
        checked({TreeEntry{"folder/" + name, EntryKind::Symlink, 0, true, target}},
                QStringLiteral("UTF-8"), {});
    QCOMPARE(report.refused(), refused);
    QCOMPARE(report.findingsFor(BuilderKind::Genisoimage).unstorableLinks.count,
             qint64(refused ? 1 : 0));
    if (refused) {
        QCOMPARE(report.findingsFor(BuilderKind::Genisoimage).unstorableLinks.items.first().path,
                 "folder/" + name);
        // The size told to the user is that of the target on disk, not the cost in records that
        // led to the refusal.
        QCOMPARE(
            report.findingsFor(BuilderKind::Genisoimage).unstorableLinks.items.first().targetBytes,
            target.size());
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
    // The check already refuses 249 bytes here, and 176 times "../" below; these two rows go one
    // step further.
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
    // -1 stands for free space that is not known, so a lack of space cannot come into the report.
    const bool refused =
        check.report({}, {}, -1).findingsFor(BuilderKind::Genisoimage).unstorableLinks.count == 1;

    const QString image = work.filePath(QStringLiteral("image.iso"));
    // Started here and not through runGenisoimage(), because a builder that never ends has to be
    // stopped after five seconds and counted as a result.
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
        // Waits until the killed process is gone, so that it no longer writes when the temporary
        // folder is removed on return.
        builder.waitForFinished();
        QVERIFY2(refused, "the builder hangs on a link the check accepts");
        return;
    }
    // The builder reports success for a broken link too, so the exit code cannot decide; the
    // listing below does.
    QCOMPARE(builder.exitCode(), 0);
    // isoinfo shows the target as written, less its trailing '/'.
    const QByteArray listing = TestSupport::isoinfo(
        {QStringLiteral("-R"), QStringLiteral("-l"), QStringLiteral("-i"), image});
    const QByteArray shown = recordedLinkTarget(target, FinalLinkSlash::Dropped).toByteArray();
    // The space before the name and the line end after the target make the match exact: a target
    // cut short or run on would otherwise pass as whole.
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
    // Alike only after mapping. Their bytes differ within the first 103, and the builder finishes
    // and writes one Joliet name twice.
    QTest::newRow("mapped to one name") << QByteArrayList{"a*b", "a?b"} << true << false;
    // 104 bytes each, alike in the first 103. Such names make the builder give up, which is what
    // sets this column apart from the one before.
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
    // QTEST compares with the row's "clash" column directly, so that column is not fetched above.
    QTEST(report.judged().nameClashes.count == 1, "clash");

    QTemporaryDir work;
    for (const QByteArray& name : std::as_const(names))
        TestSupport::writeFile(work.filePath(QStringLiteral("tree/") + QString::fromUtf8(name)),
                               {});
    const QString image = work.filePath(QStringLiteral("image.iso"));
    const int exitCode = runGenisoimage(work.filePath(QStringLiteral("tree/")), image);
    // Ruled out first, because a timeout's -1 is also not 0 and would pass for the builder giving
    // up.
    QVERIFY(exitCode != -1);
    QCOMPARE(exitCode != 0, builderAborts);
    if (report.judged().nameClashes.count == 1 && !builderAborts) {
        // The builder wrote the same Joliet name twice.
        const QByteArray listing = TestSupport::isoinfo(
            {QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-i"), image});
        // The names that get here are mapped ones of plain ASCII, such as "a_b", so nothing is
        // lost in Latin-1.
        const QByteArray shared = report.judged().nameClashes.items.first().jolietName.toLatin1();
        // The bracket before the name and the space and line end after it keep longer names out of
        // the count. It has to equal the number of files that share the name.
        QCOMPARE(listing.count("]  " + shared + " \n"), names.size());
    }
}

void TestFolderCheck::spaceCheckUsesTheEstimate()
{
    const Tree tree{{"data.bin", EntryKind::RegularFile, 10'000'000},
                    {"dir/a", EntryKind::RegularFile, 5}};
    // With the free space unknown the check cannot refuse for it but still gives its estimate,
    // which the next calls use as the limit.
    const FolderCheckReport unknown = checked(tree, QStringLiteral("UTF-8"), {}, -1);
    QVERIFY(!unknown.refused());
    const qint64 needed = unknown.estimatedBytes();
    QVERIFY(needed > 10'000'000);
    // Exactly the estimated size is enough; one byte less is refused.
    QVERIFY(!checked(tree, QStringLiteral("UTF-8"), {}, needed).refused());
    const FolderCheckReport tight = checked(tree, QStringLiteral("UTF-8"), {}, needed - 1);
    QVERIFY(tight.notEnoughSpace());
    // The free space is looked for with the thousands separators of English, as the message writes
    // numbers.
    QVERIFY(refusalMessage(tight).text.contains(QLocale(QLocale::English).toString(needed - 1)));
}

void TestFolderCheck::sameReportFromAnyThreadsInAnyOrder()
{
    // Problems of every kind spread over many folders.
    Tree tree;
    // Each round makes a folder of its own, spread over 37 parents: "a*" and "a?" clash there, and
    // an invalid name, a file of 5 GiB, a link and an unreadable file add the other kinds. The
    // sizes of "data" differ, so the block estimate would show a folder lost or counted twice.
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
    // Compares the finished texts and the estimate. Their lists are written out in order, so a
    // finding that came in at another time must still land in the same place.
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
        // Worker w takes the folders w, w + 4, w + 8 and so on, so each folder is added once. w is
        // captured by value, since the loop goes on changing it while the threads run. at() only
        // reads the shared list, where the non-const operator[] might detach it.
        workers.emplace_back([&, w] {
            for (qsizetype i = w; i < shuffled.size(); i += Workers)
                parallel.addFolder(shuffled.at(i));
        });
    }
    // The report may be drawn only after the last folder is in. A std::thread that is destroyed
    // without being joined would also end the program.
    for (std::thread& worker : workers)
        worker.join();
    QCOMPARE(texts(parallel), texts(sequential));
}

void TestFolderCheck::keepsTheFirstFindingsInPathOrder()
{
    // More changed names than are kept, arriving last first.
    WalkedFolder folder;
    constexpr qsizetype Extra = 5;
    // Names run from the last to the first, so when the list is full each newcomer sorts before
    // those kept and has to push one out. The leading zeros make the order of the bytes the order
    // of the numbers, and the '?' makes each name a changed one. The index has to be signed for
    // the loop to end below 0.
    for (qsizetype i = FolderCheck::MaxListed + Extra - 1; i >= 0; --i)
        folder.entries.append(
            {"n" + QByteArray::number(i).rightJustified(6, '0') + "?", EntryKind::RegularFile, 1});
    FolderCheck check(Charset(QStringLiteral("UTF-8")));
    check.addFolder(folder);
    const FolderCheckReport report = check.report({}, {}, -1);
    // The count covers every change found, the list only those kept: 10,005 against 10,000, with
    // n009999 as the last.
    QCOMPARE(report.judged().nameChanges.count, FolderCheck::MaxListed + Extra);
    QCOMPARE(report.judged().nameChanges.items.size(), FolderCheck::MaxListed);
    QCOMPARE(report.judged().nameChanges.items.first().path, QByteArray("n000000?"));
    QCOMPARE(report.judged().nameChanges.items.last().path, QByteArray("n009999?"));
    const CheckMessage notes = jolietNotes(report);
    QCOMPARE(notes.text, "10,005 names differ in the Joliet tree (what Windows shows).");
    // The details show the first MaxDetailItems of the kept ones, and count the rest.
    QCOMPARE(notes.details.count(QLatin1Char('\n')), 1 + 1 + MaxDetailItems);
    // The number is taken from the full count and not from the kept items: 10,005 - 200 shown =
    // 9,805.
    QVERIFY(notes.details.endsWith(QStringLiteral("… and 9,805 more, not listed")));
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
    // 15 levels give two moves, at d8 and again at d14, and makeFolder() needs each parent made
    // before its child.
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
    // Dated only now that its file is there: making "olddir/inside" afterwards would set the
    // folder's time back to the present.
    setModified(tree + "/olddir", at(2300));
    setModified(tree + "/future", at(2200));
    // The file system may keep another year than 1850 (ext4: 1901 at the earliest).
    setModified(tree + "/past", at(1850));

    // Goes the way of a real build, from the request through the program's own walk, and not
    // through walkDisk(). The image path lies beside the tree, so the output is no part of what is
    // checked.
    const FolderCheckReport report =
        checkFolderBeforeBuild(*makeBuildRequest({QFile::decodeName(tree), work.path() + "/t.iso",
                                                  QStringLiteral("UTF-8"), QStringLiteral("T")})
                                    .request)
            .report;
    QVERIFY(!report.refused());
    QCOMPARE(report.movedFolders.items,
             (QList<QByteArray>{"d1/d2/d3/d4/d5/d6/d7/d8",
                                "d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12/d13/d14"}));
    // "city" alone. The link to "Lyon//" keeps its slashes and must not be counted.
    QCOMPARE(report.judged().linkTargetChanges.count, 1);
    // Makes sure the list was not cut short, since the loops below go through its items.
    QCOMPARE(report.judged().yearChanges.items.size(), report.judged().yearChanges.count);
    QStringList years;
    for (const YearChange& change : report.judged().yearChanges.items)
        years << QStringLiteral("%1 %2").arg(QString::fromUtf8(change.path)).arg(change.year);
    // "past" is not asked for, because the year its file system kept is not certain. If it does
    // give a change, the loop at the end checks it like the others.
    QVERIFY2(years.contains(QStringLiteral("future 2200")), qPrintable(years.join(", ")));
    QVERIFY2(years.contains(QStringLiteral("olddir 2300")), qPrintable(years.join(", ")));

    const QString image = work.filePath(QStringLiteral("image.iso"));
    buildImage(tree, image);
    // A failed comparison inside buildImage() returns only from there, so the test has to stop
    // itself before reading an image that may not exist.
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
        // The name is escaped, since it may hold characters with a meaning in a pattern, and has
        // to end the line, but for the one space isoinfo may put after it.
        const QRegularExpression pattern(
            QStringLiteral("^.*\\]  %1 ?$")
                .arg(QRegularExpression::escape(QString::fromUtf8(name))),
            QRegularExpression::MultilineOption);
        return pattern.match(section).captured();
    };
    QVERIFY(!line(QStringLiteral("/"), "rr_moved").isEmpty());
    // In rr_moved a folder stands under its last piece alone: "d8" and "d14".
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
        // The dated entries all lie at the top of the tree, so the listing of "/" is the one to
        // search.
        const QString shown = line(QStringLiteral("/"), change.path);
        // The year stands just before the bracket in a line. For "future" it has to be 1944 and
        // for "olddir" 2044, the wrapped years the check foretold.
        QVERIFY2(shown.contains(QStringLiteral(" %1 [").arg(change.storedYear)), qPrintable(shown));
    }
    // The counterpart: a date within the range comes through with its year unchanged.
    const QString now = line(QStringLiteral("/"), "now");
    QVERIFY2(now.contains(QStringLiteral(" %1 [").arg(QDate::currentDate().year())),
             qPrintable(now));
}

QTEST_MAIN(TestFolderCheck)
#include "tst_foldercheck.moc"
