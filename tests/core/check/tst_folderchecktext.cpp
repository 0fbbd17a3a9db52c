/*
 * Checks the wording of the messages that a folder check produces, from trees written out as
 * values. checked() turns a tree, a charset, a volume label and optionally the free space into a
 * FolderCheckReport; refusalMessage, buildQuestion, successNotes and jolietNotes then turn that
 * report into a short text, mostly with a longer details list. The first tests compare whole
 * English messages, so a changed space or line break fails them. The language test installs a
 * language first and looks for one fragment in the joined messages.
 */
#include "core/check/CheckFixture.h"

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table of
// rows for the slot of the same name without that ending.
class TestFolderCheckText : public QObject
{
    Q_OBJECT

private slots:
    void refusalText();
    void buildQuestionText();
    void longListsAreCappedInTheDetails();
    void notesText_data();
    void notesText();
    void textsInEachLanguage_data();
    void textsInEachLanguage();
};

void TestFolderCheckText::refusalText()
{
    // Latin-1 bytes such as \xe9 followed by a plain dot are not valid UTF-8, which makes two bad
    // names. The film of 5,000,000,000 bytes is over the 4,294,967,294 limit. One report thus
    // holds two reasons to refuse.
    const FolderCheckReport report = checked({{"docs/caf\xe9.txt"},
                                              {"docs/na\xefve.txt"},
                                              {"film.mkv", EntryKind::RegularFile, 5'000'000'000}},
                                             QStringLiteral("UTF-8"), QStringLiteral("Image ISO"));
    const CheckMessage message = refusalMessage(report);
    // Large files come before bad names although the tree gives the film last. Sizes are rounded
    // here: 5,000,000,000 / 2^30 is about 4.657, shown as 4.66 GiB. Bytes that cannot be decoded
    // appear as \xE9 and \xEF, so that the user can still find the name.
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
    // The details give the exact byte count instead of the rounded size, one titled block for each
    // kind, an empty line between blocks and no line break at the end.
    QCOMPARE(message.details, "Files too large for an image (1):\n"
                              "film.mkv (5,000,000,000 bytes)\n\n"
                              "Names not valid UTF-8 (2):\n"
                              "docs/caf\\xE9.txt\n"
                              "docs/na\\xEFve.txt");
    // Two ways to an overlong target: a single component of 412 bytes, and many short ones, 200
    // times the three bytes of "../", which makes 600.
    const FolderCheckReport links = checked(
        {TreeEntry{"docs/link", EntryKind::Symlink, 0, true, QByteArray(412, 'a')},
         TreeEntry{"docs/up", EntryKind::Symlink, 0, true, QByteArray("../").repeated(200)}},
        QStringLiteral("UTF-8"), {});
    // A target this long would swamp the message, so its length in bytes stands in its place, both
    // here and in the details.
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
    // Names are n0 to n11, each ending in an emoji. They are valid UTF-8, so the refusal comes
    // from the Joliet tree and not from the charset.
    for (int i = 0; i < 12; ++i)
        many.append({"n" + QByteArray::number(i) + "\xf0\x9f\x98\x80"});
    // Names are listed in byte order, not in the order added: after "n1" the digits of n10 and n11
    // sort before the first emoji byte 0xf0, so n1 itself comes after n11. Three of the 12 are
    // shown, which leaves "9 more".
    QCOMPARE(refusalMessage(checked(many, QStringLiteral("UTF-8"), {})).text,
             u"The image cannot be built:\n"
             "12 names hold emoji or other characters that the Joliet tree (what Windows shows) "
             "cannot store. Rename them:\n"
             "    n0😀\n"
             "    n10😀\n"
             "    n11😀 … and 9 more\n"
             "The details list every one."_s);
}

void TestFolderCheckText::buildQuestionText()
{
    // The last field of an entry tells whether it can be read; false puts it among the unreadable
    // ones. That is a question and not a refusal, since the image can be built without them.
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

    // An unreadable file is left out, while an unreadable folder is kept but empty, so a mix needs
    // a sentence that states both outcomes.
    const FolderCheckReport both =
        checked({{"a", EntryKind::RegularFile, 1, false}, {"private", EntryKind::Folder, 0, false}},
                QStringLiteral("UTF-8"), {});
    // Only the start is compared, up to the end of the list. The folder gets a trailing slash
    // there, although its path in the tree has none.
    QVERIFY(buildQuestion(both).text.startsWith(QLatin1String(
        "1 file and 1 folder cannot be read: the image would lack the file and hold the folder "
        "empty:\n    a\n    private/\n")));
    // With nothing unreadable and nothing private there is nothing to ask, and the message is
    // empty.
    QVERIFY(buildQuestion(checked({{"a"}}, QStringLiteral("UTF-8"), {})).isEmpty());

    // Modes 0600 and 0700 give group and others no access, which makes the key and the folder
    // private. known_hosts has 0644 and is open by its own mode; only the folder around it keeps
    // others out.
    TreeEntry key{"id_rsa"};
    key.permissions = 0600;
    TreeEntry ssh{".ssh", EntryKind::Folder};
    ssh.permissions = 0700;
    TreeEntry known{".ssh/known_hosts"};
    known.permissions = 0644;
    const FolderCheckReport privateOnly = checked({key, ssh, known}, QStringLiteral("UTF-8"), {});
    // Two entries are counted, not three: known_hosts is not listed itself but is covered by "what
    // the folders hold". The list is sorted, so .ssh/ precedes id_rsa although the tree starts
    // with the key.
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
    // The closing question names both consequences, so that one Yes covers both. Its advice is
    // only to change permissions; moving entries out is offered when private ones stand alone.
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
void TestFolderCheckText::longListsAreCappedInTheDetails()
{
    Tree tree;
    // Counted from the constant, to stay 50 past the cap. The literal 200, 250 and f1199 expected
    // below hold for a MaxDetailItems of 200 and must change with it.
    const qsizetype files = MaxDetailItems + 50;
    for (qsizetype i = 0; i < files; ++i) {
        // Starting at 1000 gives each number four digits, so byte order equals numeric order.
        // Without it f10 would sort before f2, and the last listed name could not be told from the
        // cap.
        TreeEntry entry{"f" + QByteArray::number(1000 + i)};
        entry.permissions = 0600;
        tree.append(entry);
    }
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), {});
    // The count covers what was found, including the entries that the messages do not list.
    QCOMPARE(report.privateEntries.count, files);

    const CheckMessage question = buildQuestion(report);
    QVERIFY2(question.text.endsWith("The details list the first 200 of each kind."),
             qPrintable(question.text));
    const QString notes = successNotes(report).details;
    // With one kind of entry, question and notes have the same details: a title, 200 names and a
    // closing count, 202 lines together.
    for (const QString& details : {question.details, notes}) {
        const QStringList lines = details.split('\n');
        QCOMPARE(lines.size(), 1 + MaxDetailItems + 1);
        QCOMPARE(lines.first(),
                 "Private files and folders, readable by everyone in the image (250):");
        QCOMPARE(lines.at(1), "f1000");
        // The title takes index 0, so the names fill indexes 1 to 200 and the last of them is
        // number 1000 + 199.
        QCOMPARE(lines.at(MaxDetailItems), "f1199");
        QCOMPARE(lines.last(), "… and 50 more, not listed");
    }
    // After a successful build the text gives just the number; the names are left to the details.
    QCOMPARE(successNotes(report).text,
             "250 private files (others may not read them on disk) are readable by everyone in "
             "the image.");

    // A refusal's details stay the full list of what to mend.
    Tree invalid;
    // The byte \xe9 before a digit is invalid UTF-8, so each of the 250 names blocks the build.
    for (qsizetype i = 0; i < files; ++i)
        invalid.append({"bad\xe9" + QByteArray::number(1000 + i)});
    const CheckMessage refusal = refusalMessage(checked(invalid, QStringLiteral("UTF-8"), {}));
    QVERIFY(refusal.text.endsWith("The details list every one."));
    // One title and 250 names make 251 lines, with no closing count. Capping this list as the
    // others are would hide names that must be renamed before a build can start.
    QCOMPARE(refusal.details.split('\n').size(), 1 + files);
}

void TestFolderCheckText::notesText_data()
{
    // The column names and types must match what notesText fetches by name. "sentence" is the text
    // of the notes and "details" their longer list.
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("details");

    // The colon is one of the characters that Joliet does not allow and is replaced by an
    // underscore. The charset fits the name, so the hint speaks of renaming alone.
    QTest::newRow("one name") << "UTF-8"
                              << "Image ISO" << Tree{{"a:b"}}
                              << "1 name differs in the Joliet tree (what Windows shows)."
                              << "Names that differ in the Joliet tree (what Windows shows) (1):\n"
                                 "(They keep their form once renamed without * / : ; ? \\ and "
                                 "within 103 characters.)\n"
                                 "a:b → a_b";
    // Each \xc3\xa9 is one é in UTF-8 but two characters, Ã and ©, in iso8859-1. "x?" differs for
    // another reason, its question mark, so the hint has to give both cures. For a name in a
    // folder, only the last part is repeated after the arrow.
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
    // A Joliet volume name holds 16 characters. "Holiday photos 2024" has 19, so it ends after the
    // first digit of the year.
    QTest::newRow("links and a cut label")
        << "UTF-8"
        << "Holiday photos 2024" << Tree{{"l", EntryKind::Symlink}}
        << "1 link or special file is an empty file and the volume name is cut to "
           "\"Holiday photos 2\" in the Joliet tree (what Windows shows)."
        << "Links and special files, empty files in the Joliet tree (what Windows shows) (1):\n"
           "l (symbolic link)\n\n"
           "Volume name: \"Holiday photos 2024\" → \"Holiday photos 2\"";
    // The three kinds of difference share one sentence, joined by a comma and "and", in a fixed
    // order: names, special files, volume name. The label is short enough here, so it "reads"
    // otherwise instead of being "cut".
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
    // Without differences both text and details are empty, with no title left over.
    QTest::newRow("nothing") << "UTF-8"
                             << "Image ISO" << Tree{{"plain.txt"}} << ""
                             << "";
    // With the root as level 1, the folder h is at level 9, one past the limit of ISO 9660. It is
    // the only one that deep, so one folder is moved.
    QTest::newRow("a folder moved into rr_moved")
        << "UTF-8"
        << "Image ISO" << Tree{{"a/b/c/d/e/f/g/h", EntryKind::Folder}}
        << "The image has an extra empty folder rr_moved at the top, which Linux shows: ISO 9660 "
           "allows 8 levels, and the builder moved 1 folder from deeper down there (Rock "
           "Ridge puts it back in place)."
        << "Folders moved into rr_moved (1):\n"
           "a/b/c/d/e/f/g/h/";
    // ISO 9660 directory records store the year as one byte counted from 1900, hence the range up
    // to 1900 + 255 = 2155. For 2200 the count is 300, which wraps to 300 - 256 = 44 and reads as
    // 1944.
    TreeEntry future{"docs/plan", EntryKind::RegularFile};
    // Noon UTC in the middle of the year keeps the year at 2200 in whatever time zone the test
    // runs.
    future.modified =
        QDateTime(QDate(2200, 6, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // Joliet notes come first and each further kind has its own line. The link city is reported
    // twice, as an empty file in Joliet and for the slash its target loses. Names that differ only
    // in case count as groups, so the two headers in inc make one group, listed under their
    // folder.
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

void TestFolderCheckText::notesText()
{
    QFETCH(QString, charset);
    QFETCH(QString, label);
    QFETCH(Tree, tree);

    const CheckMessage notes = successNotes(checked(tree, charset, label));
    // QTEST compares with the named column of the current row, so these two columns need no
    // QFETCH.
    QTEST(notes.text, "sentence");
    QTEST(notes.details, "details");
}

void TestFolderCheckText::textsInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("part"); // of the refusal, the question or the notes

    // Ten million bytes cannot fit in 0, 1 or 2 bytes of free space, so the rows about space get a
    // refusal whatever the exact size of the image.
    const Tree data{{"data.bin", EntryKind::RegularFile, 10'000'000}};
    const TreeEntry film{"film.mkv", EntryKind::RegularFile, 5'000'000'000};
    const TreeEntry clip{"clip.mkv", EntryKind::RegularFile, 5'000'000'000};
    // Pairs of unreadable files and folders, so that rows can ask for the singular and the plural
    // of each.
    const TreeEntry file{"secret", EntryKind::RegularFile, 1, false};
    const TreeEntry otherFile{"secret2", EntryKind::RegularFile, 1, false};
    const TreeEntry folder{"private", EntryKind::Folder, 0, false};
    const TreeEntry otherFolder{"private2", EntryKind::Folder, 0, false};
    // Two changed names and one link put a plural and a singular into the same sentence.
    const Tree notes{{"a:b"}, {"c?d"}, {"l", EntryKind::Symlink}};
    Tree emoji;
    for (int i = 0; i < 12; ++i)
        emoji.append({"n" + QByteArray::number(i) + "\xf0\x9f\x98\x80"});
    const QString label = QStringLiteral("Holiday photos 2024");
    const QLocale french(QLocale::French);
    const QLocale english(QLocale::English);
    // French sets a no-break space before a colon or question mark and inside « ». Spelled out as
    // a variable, it can be told from a plain space, which would look the same here but not match.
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
    // The plural reaches beyond the noun: "le stocker" and "Découpez-le" become "les stocker" and
    // "Découpez-les". The part starts with a line break, which proves that the sentence opens a
    // line.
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
    // The same names and order as in English: n0, n10 and n11 are shown and 12 - 3 = 9 remain.
    QTest::newRow("fr: more than are listed")
        << "fr" << emoji << PlentyOfSpace << label
        << u"\n    n11😀 … et 9 autres\nLes détails les énumèrent tous."_s;

    // Files and folders are counted separately, so each noun in the second half, "le fichier" and
    // "le dossier", agrees with its own count, while the verb is plural even for one of each.
    QTest::newRow("fr: 1 file, 1 folder unreadable")
        << "fr" << Tree{file, folder} << PlentyOfSpace << label
        << "1 fichier et 1 dossier ne peuvent pas être lus" + nbsp +
               ": l'image n'aurait pas le fichier et garderait le dossier vide" + nbsp + ":\n";
    QTest::newRow("fr: 2 files, 2 folders unreadable")
        << "fr" << Tree{file, otherFile, folder, otherFolder} << PlentyOfSpace << label
        << "2 fichiers et 2 dossiers ne peuvent pas être lus" + nbsp +
               ": l'image n'aurait pas les fichiers et garderait les dossiers vides" + nbsp + ":\n";
    // With one kind alone the outcome is said directly: files are omitted, folders would be empty.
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

    // sshKey keeps its default permissions and is not counted as private; it gives .ssh something
    // to hold.
    TreeEntry key{"id_rsa"};
    key.permissions = 0600;
    TreeEntry ssh{".ssh", EntryKind::Folder};
    ssh.permissions = 0700;
    const TreeEntry sshKey{".ssh/id_rsa"};
    QTest::newRow("fr: 1 private file")
        << "fr" << Tree{key} << PlentyOfSpace << label
        << "1 fichier est privé (les autres ne peuvent pas le lire)" + nbsp +
               ": dans l'image, tout le monde pourra le lire" + nbsp + ":\n";
    // A private folder cannot be opened, a private file cannot be read, so the verb changes, and
    // what is exposed is the content of the folder.
    QTest::newRow("fr: 1 private folder")
        << "fr" << Tree{ssh, sshKey} << PlentyOfSpace << label
        << "1 dossier est privé (les autres ne peuvent pas l'ouvrir)" + nbsp +
               ": dans l'image, tout le monde pourra lire ce qu'il contient" + nbsp + ":\n";
    // The unreadable file has its own sentence before this part. The fragment runs from the
    // private entries to the end of the question, and so covers the closing words that join both
    // kinds.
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
    // Permissions are assigned after construction, so the second folder is built in a lambda that
    // is called on the spot.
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

    // Covers the plural, the singular and the cut label in one sentence, with the no-break spaces
    // inside the quotation marks.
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

void TestFolderCheckText::textsInEachLanguage()
{
    QFETCH(QString, language);
    QFETCH(Tree, tree);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, label);
    QFETCH(QString, part);

    // Must come before the messages are made, and needs a name: a temporary would be gone at the
    // end of its statement, before any text is asked for.
    const Translations texts{QLocale(language)};
    const FolderCheckReport report = checked(tree, QStringLiteral("UTF-8"), label, freeBytes);
    // Rows do not say which message they expect, so the three are joined and searched together. A
    // row therefore proves that its part appears, not that the other messages are empty.
    const QString shown = QStringList{refusalMessage(report).text, buildQuestion(report).text,
                                      jolietNotes(report).text}
                              .join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(part), qPrintable(shown));
}

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that the Q_OBJECT functions would be undefined at link time.
QTEST_MAIN(TestFolderCheckText)
#include "tst_folderchecktext.moc"
