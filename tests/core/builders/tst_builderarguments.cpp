/*
 * Checks, row by row, the exact argument lists that a build request turns into for genisoimage and
 * xorriso, and two path helpers: the directory of an output file and whether a directory lies
 * inside a folder. For each test, Qt Test first runs the slot with the _data suffix to fill a
 * table, then runs the slot itself once per row, where QFETCH reads the columns by name and type.
 * No builder is started, so the paths in the argument tests need not exist. The folder test
 * differs: its data slot makes real directories and links below m_root for its rows.
 */
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "builders/genisoimage/GenisoimageArguments.h"
#include "request/BuildRequest.h"
#include "request/VolumeLabel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Table columns go through Qt's meta-type system, so the enum is declared to it before addColumn
// and QFETCH use it.
Q_DECLARE_METATYPE(BuilderKind)

class TestBuilderArguments : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void eachBuilder_data();
    void eachBuilder();
    void outputDirectory_data();
    void outputDirectory();
    void insideFolder_data();
    void insideFolder();

private:
    // A member and not a local of insideFolder_data: the directory is deleted with its object, and
    // the links in it must still resolve while insideFolder runs its rows.
    QTemporaryDir m_root;
};

void TestBuilderArguments::arguments_data()
{
    QTest::addColumn<QString>("charsetItem");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArrayList>("expected");

    // The caller passes the folder with its final slash already on, so a row shows both forms:
    // request folder /data, expected argument /data/.
    const auto expected = [](const QByteArray& charset, const QByteArray& label,
                             const QByteArray& output, const QByteArray& folder) {
        return QByteArrayList{"-J", "-joliet-long", "-jcharset", charset, "-l",  "-r",
                              "-V", label,          "-o",        output,  folder};
    };
    QTest::newRow("plain") << "iso8859-1" << QByteArray("Image ISO") << "/iso/backup.iso"
                           << "/data"
                           << expected("iso8859-1", "Image ISO", "/iso/backup.iso", "/data/");
    // The item ends in a blank and the expected argument does not: the blank has to be gone before
    // the name reaches the builder.
    QTest::newRow("trailing blank, KOI8-R") << "KOI8-R " << QByteArray("x") << "/o.iso"
                                            << "/d" << expected("KOI8-R", "x", "/o.iso", "/d/");
    QTest::newRow("trailing blank, iso8859-9")
        << "iso8859-9 " << QByteArray("x") << "/o.iso"
        << "/d" << expected("iso8859-9", "x", "/o.iso", "/d/");
    // An empty label still takes its place in the list. Were it left out, -V would take the next
    // argument, -o, as the label.
    QTest::newRow("empty label") << "UTF-8" << QByteArray() << "/o.iso"
                                 << "/d" << expected("UTF-8", "", "/o.iso", "/d/");
    QTest::newRow("quotes, dash and blanks stay one argument")
        << "UTF-8" << QByteArray("-o \"x\" y") << "/my isos/\"a\" -b.iso"
        << "/my data/-V"
        << expected("UTF-8", "-o \"x\" y", "/my isos/\"a\" -b.iso", "/my data/-V/");
    // The label is bytes already and goes through unchanged, C9 74 E9, while the paths are
    // expected in UTF-8, where é is C3 A9. The folder's literal is split after \xA9 because a hex
    // escape takes every hex digit that follows, and the e of "es" is one.
    QTest::newRow("legacy bytes") << "iso8859-1" << QByteArray("\xC9t\xE9") << "/é.iso"
                                  << "/données"
                                  << expected("iso8859-1", "\xC9t\xE9", "/\xC3\xA9.iso",
                                              "/donn\xC3\xA9"
                                              "es/");
    // The slash is added even to the root, so / is expected as //.
    QTest::newRow("root folder") << "UTF-8" << QByteArray("x") << "/tmp/o.iso"
                                 << "/" << expected("UTF-8", "x", "/tmp/o.iso", "//");
}

void TestBuilderArguments::arguments()
{
    QFETCH(QString, charsetItem);
    QFETCH(QByteArray, label);
    QFETCH(QString, output);
    QFETCH(QString, folder);
    QFETCH(QByteArrayList, expected);

    BuildRequest request;
    request.folder = folder;
    request.charset = Charset::fromItem(charsetItem);
    request.label = label;
    QCOMPARE(genisoimageArguments(request, output), expected);
}

// Each builder's arguments for the image and for the count of its blocks, made from the same
// request: the count names no image, and a label that reads like an option stays the label.
void TestBuilderArguments::eachBuilder_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArrayList>("leftOut");
    QTest::addColumn<QByteArrayList>("image");
    QTest::addColumn<QByteArrayList>("sizeCount");

    // Ends in -V on purpose: each row appends the label as the very next element.
    const QByteArrayList genisoimage{"-J", "-joliet-long", "-jcharset", "UTF-8", "-l", "-r", "-V"};
    // -dir-mode: what -r gives folders anyway, but a change of its own, without which xorriso
    // writes and counts nothing of an empty folder.
    const QByteArrayList xorriso{"-as",       "mkisofs", "-J", "-joliet-long", "-input-charset",
                                 "UTF-8",     "-l",      "-r", "-iso-level",   "3",
                                 "-dir-mode", "0555"};
    for (const QByteArray& label : {QByteArray("-o"), QByteArray("Image ISO")}) {
        QTest::addRow("genisoimage, label %s", label.constData())
            << BuilderKind::Genisoimage << label << QByteArrayList{}
            << genisoimage + QByteArrayList{label, "-o", "/out/i.iso", "/data/"}
            << QByteArrayList{"-print-size"} + genisoimage + QByteArrayList{label, "/data/"};
    }
    // xorriso: its startup files never read; its own pace; the label given to the native
    // -volid, where "--" or "-o" is only a label, and an empty one to the emulation's -V.
    const QByteArrayList start{"-no_rc", "-pacifier", "interval=0.1", "-stdio_sync", "off"};
    for (const QByteArray& label : {QByteArray("-o"), QByteArray("--"), QByteArray("Image ISO")}) {
        // -volid is a native command, so it stands before "-as mkisofs", after which the arguments
        // belong to the emulation.
        const QByteArrayList head = start + QByteArrayList{"-volid", label};
        QTest::addRow("xorriso, label %s", label.constData())
            << BuilderKind::Xorriso << label << QByteArrayList{}
            << head + xorriso + QByteArrayList{"-o", "/out/i.iso", "/data/"}
            << head + xorriso + QByteArrayList{"-o", "/dev/null", "-print-size", "/data/"};
    }
    // With no label there is no -volid at all; the empty string follows -V inside the emulation
    // instead.
    QTest::newRow("xorriso, empty label")
        << BuilderKind::Xorriso << QByteArray() << QByteArrayList{}
        << start + xorriso + QByteArrayList{"-V", "", "-o", "/out/i.iso", "/data/"}
        << start + xorriso + QByteArrayList{"-V", "", "-o", "/dev/null", "-print-size", "/data/"};
    // genisoimage leaves out what it cannot read by itself; xorriso fails on it, so it is told
    // the entries by their exact paths, with its patterns off.
    const QByteArrayList leftOut{"secret", "sub/a*b?[c]\\d"};
    // Both lists are the same as with nothing left out: genisoimage gets no argument for the
    // entries.
    QTest::newRow("genisoimage, left out")
        << BuilderKind::Genisoimage << QByteArray("L") << leftOut
        << genisoimage + QByteArrayList{"L", "-o", "/out/i.iso", "/data/"}
        << QByteArrayList{"-print-size"} + genisoimage + QByteArrayList{"L", "/data/"};
    // Each entry is joined to the folder, so "secret" becomes /data/secret, and its *, ? and
    // brackets stay unescaped. The closing "--" ends the path list; without it, "-as" and what
    // follows would be taken for more paths.
    const QByteArrayList excluded = start + QByteArrayList{"-volid",
                                                           "L",
                                                           "-disk_pattern",
                                                           "off",
                                                           "-not_paths",
                                                           "/data/secret",
                                                           "/data/sub/a*b?[c]\\d",
                                                           "--"};
    QTest::newRow("xorriso, left out")
        << BuilderKind::Xorriso << QByteArray("L") << leftOut
        << excluded + xorriso + QByteArrayList{"-o", "/out/i.iso", "/data/"}
        << excluded + xorriso + QByteArrayList{"-o", "/dev/null", "-print-size", "/data/"};
}

void TestBuilderArguments::eachBuilder()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QByteArray, label);
    QFETCH(QByteArrayList, leftOut);
    QFETCH(QByteArrayList, image);
    QFETCH(QByteArrayList, sizeCount);

    BuildRequest request;
    request.folder = QStringLiteral("/data");
    request.charset = Charset::fromItem(QStringLiteral("UTF-8"));
    request.label = label;
    const ImageBuilder& imageMaker = imageBuilder(builder);
    // Image and count get the same request and the same left-out entries; if the two differed in
    // content, the count would not fit the image.
    QCOMPARE(imageMaker.arguments(request, QStringLiteral("/out/i.iso"), leftOut), image);
    QCOMPARE(imageMaker.sizeCountArguments(request, leftOut), sizeCount);
}

void TestBuilderArguments::outputDirectory_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("directory");

    QTest::newRow("nested") << "/iso/backup.iso"
                            << "/iso";
    QTest::newRow("in the root") << "/backup.iso"
                                 << "/";
    QTest::newRow("blank in a name") << "/my isos/a b.iso"
                                     << "/my isos";
    // A bare file name belongs to the working directory, which is read here, so it must not change
    // before the row runs.
    QTest::newRow("relative") << "backup.iso" << QDir::currentPath();
}

void TestBuilderArguments::outputDirectory()
{
    QFETCH(QString, output);
    QFETCH(QString, directory);

    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::outputDirectory(output), directory);
}

void TestBuilderArguments::insideFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("inside");

    QVERIFY(m_root.isValid());
    // The temporary directory may itself lie behind a link. Resolving it first leaves the two
    // links made below as the only ones the rows test.
    const QString root = QFileInfo(m_root.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("data/old")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("data2")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("elsewhere")));
    // QFile::link takes the target first and the new link's name second: elsewhere/into-data
    // points to data.
    QVERIFY(
        QFile::link(root + QStringLiteral("/data"), root + QStringLiteral("/elsewhere/into-data")));
    QVERIFY(QFile::link(root + QStringLiteral("/data"), root + QStringLiteral("/data-link")));

    QTest::newRow("equal") << root + "/data" << root + "/data" << true;
    QTest::newRow("below") << root + "/data" << root + "/data/old" << true;
    // /data2 begins with the text /data, so a plain prefix comparison would wrongly call it
    // inside.
    QTest::newRow("prefix of a sibling") << root + "/data" << root + "/data2" << false;
    QTest::newRow("parent") << root + "/data" << root << false;
    QTest::newRow("trailing slash") << root + "/data/" << root + "/data" << true;
    // The path starts inside the folder but resolves to data2, beside it. The next row is the
    // reverse: it starts in data2 and ends in data/old.
    QTest::newRow("dot-dot out") << root + "/data" << root + "/data/old/../../data2" << false;
    QTest::newRow("dot-dot in") << root + "/data" << root + "/data2/../data/old" << true;
    QTest::newRow("link into the folder")
        << root + "/data" << root + "/elsewhere/into-data" << true;
    QTest::newRow("folder given by a link") << root + "/data-link" << root + "/data/old" << true;
    // new/x does not exist, and Qt gives an empty canonical path for a missing file. The existing
    // part has to be resolved and the rest kept, which gives data/new/x.
    QTest::newRow("missing below a link")
        << root + "/data" << root + "/elsewhere/into-data/new/x" << true;
    // The root already ends in the separator, so adding another before comparing would match
    // nothing.
    QTest::newRow("root contains all") << "/" << root + "/data2" << true;
    QTest::newRow("root output, other folder") << root + "/data"
                                               << "/" << false;
    QTest::newRow("letter case counts") << root + "/data" << root + "/DATA" << false;
    QTest::newRow("empty directory") << root + "/data"
                                     << "" << false;
}

void TestBuilderArguments::insideFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, directory);
    QFETCH(bool, inside);

    QCOMPARE(isInsideFolder(folder, directory), inside);
}

// Runs with a QCoreApplication and needs no display. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBuilderArguments)
#include "tst_builderarguments.moc"
