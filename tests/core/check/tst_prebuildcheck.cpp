/*
 * Checks what checkFolderBeforeBuild reports about permissions, on real folders made in a
 * temporary directory. Each test creates its tree, sets the modes with chmod, has the tree checked
 * and compares the findings with the expected lines. Scope guards open the folders again
 * afterwards, also when a comparison fails and returns early, so that the temporary directory can
 * be removed. Results depend on who runs the tests, since root is not held back by mode bits.
 */
#include "core/check/CheckFixture.h"

class TestPrebuildCheck : public QObject
{
    Q_OBJECT

private slots:
    void unreadableFolderCountsOnce_data();
    void unreadableFolderCountsOnce();
    void privateEntriesOnDisk_data();
    void privateEntriesOnDisk();
    void chosenFolderClosedToOthers_data();
    void chosenFolderClosedToOthers();
};

// A folder the builder cannot list or enter stays in the image, empty: the question counts it
// once, and nothing below it.
void TestPrebuildCheck::unreadableFolderCountsOnce_data()
{
    QTest::addColumn<QByteArray>("locked");
    QTest::addColumn<int>("mode");

    // On a folder, read permission lets its names be listed and execute permission lets its
    // entries be reached: 0644 gives the owner only the first, 0311 only the second.
    QTest::newRow("listed, not entered") << QByteArray("locked") << 0644;
    QTest::newRow("entered, not listed") << QByteArray("locked") << 0311;
    QTest::newRow("neither") << QByteArray("locked") << 0;
    QTest::newRow("listed, not entered, below the top") << QByteArray("outer/locked") << 0644;
}

void TestPrebuildCheck::unreadableFolderCountsOnce()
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
    // The mode is changed only once the folder is filled, since 0644 and 0 would let nobody but
    // root create entries in it.
    QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);
    // Declared after work, so it runs before the temporary directory is removed, which has to list
    // and enter this folder.
    const auto restore = qScopeGuard([&] { ::chmod(path.constData(), 0755); });

    const FolderCheckReport report =
        checkFolderBeforeBuild(*makeBuildRequest({QFile::decodeName(tree), work.path() + "/t.iso",
                                                  QStringLiteral("UTF-8"), QStringLiteral("T")})
                                    .request)
            .report;
    // The full list is compared, so an extra line for one of the ten files, for sub or for
    // sub/deeper would fail the test.
    QCOMPARE(findings(report), QStringList{"unreadable: " + QString(locked) + "/"});
    QCOMPARE(report.unreadable.count, 1);
    QCOMPARE(report.unreadableFolders, 1);
    QVERIFY(buildQuestion(report).text.startsWith(
        QLatin1String("1 folder cannot be read and would be empty in the image:")));
}

// Walked for real: the walker gives each file's and folder's permissions, and tells which
// folders lie below one that others may not open.
void TestPrebuildCheck::privateEntriesOnDisk_data()
{
    QTest::addColumn<bool>("unprivileged");
    QTest::newRow("as the one running the tests") << false;
    QTest::newRow("as a user who cannot read some of it") << true;
}

void TestPrebuildCheck::privateEntriesOnDisk()
{
    QFETCH(bool, unprivileged);
    if (unprivileged)
        RUN_UNPRIVILEGED_WHEN_ROOT();

    QTemporaryDir work;
    const QByteArray tree = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(tree);
    // chmod sets the exact mode, whatever the umask left at creation. Calls go parent first, and a
    // 0700 folder stays open to its owner, so private/a can still be made after private is closed
    // to others.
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
    // Readable by its own mode, but below a folder closed to others: private/ alone stands for it
    // in the findings.
    make("private/sub/b", 0644);
    make("ssl", 0755, true);
    make("ssl/private", 0710, true);
    make("ssl/private/key.pem", 0640);
    make("ssl/certs", 0755, true);
    make("ssl/certs/ca.pem", 0644);
    // Closed to others but empty: it is in neither the expected lines nor the count of private
    // folders.
    make("empty", 0700, true);
    // Only shadow itself is expected as a finding, not the link to it.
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
    // The expected lines follow geteuid() and not the data row, so they suit whichever user the
    // row ends up running as.
    QStringList expected = {"private: id_ed25519", "private: private/", "private: shadow",
                            "private: ssl/private/"};
    // Index 1 keeps the names sorted: id_ed25519, locked.txt, private/.
    if (root)
        expected.insert(1, "private: locked.txt");
    else
        expected.prepend("unreadable: locked.txt");
    QStringList found = findings(report).filter(QRegularExpression("^(private|unreadable):"));
    QCOMPARE(found, expected);
    QCOMPARE(report.privateFolders, 2);
    // Two files and two folders make four; root adds locked.txt.
    QCOMPARE(report.privateEntries.count, root ? 5 : 4);
}

void TestPrebuildCheck::chosenFolderClosedToOthers_data()
{
    QTest::addColumn<QList<QPair<QByteArray, mode_t>>>("entries"); // a trailing '/': a folder
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one private file")
        << QList<QPair<QByteArray, mode_t>>{{"secret", 0600}} << QStringList{"private: secret"};
    QTest::newRow("a private folder and an open file")
        << QList<QPair<QByteArray, mode_t>>{{"inner/", 0700}, {"inner/key", 0600}, {"open", 0644}}
        << QStringList{"private: inner/"};
}

// The chosen folder closed to others is what the user picked, not a private entry: what is
// private in it is named as anywhere else.
void TestPrebuildCheck::chosenFolderClosedToOthers()
{
    using Entries = QList<QPair<QByteArray, mode_t>>;
    // The alias is needed because the comma in QPair<QByteArray, mode_t> would split the macro's
    // argument.
    QFETCH(Entries, entries);
    QFETCH(QStringList, expected);
    QTemporaryDir work;
    const QByteArray tree = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(tree);
    for (const auto& [path, mode] : std::as_const(entries)) {
        const QByteArray onDisk = tree + '/' + path;
        // The trailing slash marks a folder and is cut before creation: tree/inner/ becomes
        // tree/inner.
        if (path.endsWith('/'))
            makeFolder(onDisk.chopped(1));
        else
            makeFile(onDisk, 1);
        if (::chmod(onDisk.constData(), mode) != 0)
            qFatal("cannot chmod %s", path.constData());
    }
    // This is the condition under test: the tree itself is closed to others, yet no expected line
    // names it.
    if (::chmod(tree.constData(), 0700) != 0)
        qFatal("cannot chmod the tree");
    const auto restore = qScopeGuard([&] {
        ::chmod(tree.constData(), 0755);
        for (const auto& [path, mode] : std::as_const(entries)) {
            if (path.endsWith('/'))
                ::chmod((tree + '/' + path).constData(), 0755);
        }
    });

    const FolderCheckReport report =
        checkFolderBeforeBuild(*makeBuildRequest({QFile::decodeName(tree), work.path() + "/t.iso",
                                                  QStringLiteral("UTF-8"), QStringLiteral("T")})
                                    .request)
            .report;
    QCOMPARE(findings(report).filter(QRegularExpression("^(private|unreadable):")), expected);
}

QTEST_MAIN(TestPrebuildCheck)
#include "tst_prebuildcheck.moc"
