/*
 * Compares the estimated size of an image with the number of blocks the real builder counts for
 * the same folder. Each row pairs a builder with a function that fills an empty folder on disk.
 * The test walks that folder for the estimate, then runs the embedded builder in its size-counting
 * mode on it. The estimate may not exceed the builder's count and may fall only slightly below it.
 */
#include "core/check/CheckFixture.h"

class TestImageSize : public QObject
{
    Q_OBJECT

private slots:
    void estimateStaysBelowTheBuilder_data();
    void estimateStaysBelowTheBuilder();
};

void TestImageSize::estimateStaysBelowTheBuilder_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<Fixture>("fixture");

    // Adds one row for each kind of builder, with the builder's name in the row name. Rows for a
    // builder that is not embedded are added too and are skipped when they run.
    const auto forEachBuilder = [](const char* name, const Fixture& fixture) {
        for (const BuilderKind builder : allBuilderKinds())
            QTest::addRow("%s, %s", name, qPrintable(builderKindName(builder)))
                << builder << fixture;
    };
    // Nothing but the root: what is compared here is the fixed cost of an image.
    forEachBuilder("empty folder", Fixture([](const QByteArray&) {}));
    forEachBuilder("files of every size", Fixture([](const QByteArray& root) {
                       // Image data takes whole blocks of 2048 bytes: 2047 and 2048 bytes fill
                       // one, 2049 needs two, and an empty file needs none.
                       const qint64 sizes[] = {0, 1, 2047, 2048, 2049, 4096, 100'000, 1'000'000};
                       for (int f = 0; f < 10; ++f) {
                           const QByteArray folder = root + "/folder" + QByteArray::number(f);
                           makeFolder(folder);
                           // Adding f shifts the start in the list, so neighbouring folders hold
                           // the sizes in different positions.
                           for (int i = 0; i < 30; ++i)
                               makeFile(folder + "/file-" + QByteArray::number(i) + ".dat",
                                        sizes[(i + f) % 8]);
                       }
                   }));
    // A directory record may not cross a 2048-byte sector, so a folder with 1500 long names leaves
    // gaps at sector ends that the estimate has to reckon with.
    forEachBuilder("wide folder", Fixture([](const QByteArray& root) {
                       for (int i = 0; i < 1500; ++i)
                           makeFile(root + "/a-rather-long-file-name-number-" +
                                        QByteArray::number(i) + ".txt",
                                    10);
                   }));
    // Each folder has its own directory and an entry in the path tables, so here their cost
    // outweighs much of what one wide folder would show.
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
            // Lengths 20, 31 and so on up to 240. With the three digits in front the longest name
            // has 243 bytes, within the usual limit of 255.
            for (int length = 20; length <= 240; length += 11)
                makeFile(root + '/' + QByteArray::number(length) + QByteArray(length, 'n'), 10);
            // Each added character takes two bytes in UTF-8, so byte and character counts drift
            // apart: 60 of them and two digits are 122 bytes but 62 characters. Rock Ridge stores
            // the bytes, Joliet two bytes for each character.
            for (int count = 5; count <= 60; count += 5) {
                QByteArray name = QByteArray::number(count);
                for (int i = 0; i < count; ++i)
                    name += "\xd0\x96";
                makeFile(root + '/' + name, 10);
                makeFolder(root + "/d" + name);
            }
        }));
    // Plain ISO 9660 names have a single dot between name and extension, so names with more or
    // oddly placed dots are rewritten and may change in length.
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
                       // Twelve nested folders go past the eight levels of ISO 9660, so the deeper
                       // ones have to be relocated. The file at each level keeps the folders from
                       // being empty.
                       for (int depth = 1; depth <= 12; ++depth) {
                           folder += "/level" + QByteArray::number(depth);
                           makeFolder(folder);
                           makeFile(folder + "/file", 5000);
                       }
                   }));
    forEachBuilder(
        "links, FIFOs, sockets and hard links", Fixture([](const QByteArray& root) {
            // The three names share one inode, so their 300,000 bytes can be stored once. "copy"
            // has the same size but its own inode and must be counted again.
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
            // Binding a Unix socket to a path creates its entry in the folder, and closing the
            // descriptor leaves that entry there.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = root + "/socket";
            // The address field is short and needs room for the final zero. Under a long temporary
            // path the row goes on without a socket.
            if (path.size() < qsizetype(sizeof address.sun_path)) {
                qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
                ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            }
            ::close(fd);
        }));
    // Names whose Rock Ridge fields go to continuation areas, in both builders' layouts.
    forEachBuilder(
        "names of 200 bytes", Fixture([](const QByteArray& root) {
            // Three digits and 197 letters make exactly 200 bytes; the folders below reach the
            // same with d, three digits and 196 letters.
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
               // One to six components of 100 bytes, joined by slashes, give targets from 100 to
               // 605 bytes.
               for (int i = 0; i < 40; ++i)
                   makeLink(QByteArrayList(i % 6 + 1, QByteArray(100, 't')).join('/'),
                            root + "/link" + QByteArray::number(i));
               // Parent, current and empty components and a trailing slash, which do not take
               // space as ordinary names do.
               makeLink("../a/./b//c/", root + "/dots");
           });
    QTest::newRow("sparse file of 5 GiB, xorriso")
        << BuilderKind::Xorriso << Fixture([](const QByteArray& root) {
               // The cast comes before the shift because 5 << 30 overflows an int. A sparse file
               // has the full length but takes hardly any disk space.
               TestSupport::writeSparseFile(QFile::decodeName(root + "/five.bin"), qint64(5) << 30);
               makeFile(root + "/small.txt", 10);
           });
}

// The estimate of the builder that is to build the folder, against that builder's own count.
void TestImageSize::estimateStaysBelowTheBuilder()
{
    QFETCH(BuilderKind, builder);
    QFETCH(Fixture, fixture);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed the builder of this row");

    // The image path lies beside the tree, not in it, so it cannot become part of what is
    // measured. The folder is removed when the test returns.
    QTemporaryDir work;
    const QByteArray root = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    makeFolder(root);
    fixture(root);

    FolderCheck check(Charset(QStringLiteral("UTF-8")));
    for (const WalkedFolder& folder : walkDisk(root))
        check.addFolder(folder);
    FolderCheckReport report = check.report(QStringLiteral("label"), "label", -1);
    // The report learns here which builder is meant, so the estimate must be read after this call.
    report.judgeFor(builder);
    const qint64 estimate = report.estimatedBlocks;

    // Charset and label are the same as for the check; otherwise the two counts would describe
    // different images.
    const RequestOrRefusal made =
        makeBuildRequest({QFile::decodeName(root), work.filePath(QStringLiteral("image.iso")),
                          QStringLiteral("UTF-8"), QStringLiteral("label")});
    QVERIFY(made.request);
    const ImageBuilder& counter = imageBuilder(builder);
    // Supplies the program path, environment and working folder of the process, so it has to
    // outlive the run.
    const BuilderPayload payload(counter.resourceName(), counter.programName());
    QProcess process;
    process.setProcessEnvironment(payload.builderEnvironment());
    process.setWorkingDirectory(payload.directory());
    // Output and errors arrive in one stream, so the count is found on either, and a failed run
    // shows its whole output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
    for (const QByteArray& argument : counter.sizeCountArguments(*made.request))
        arguments.append(QFile::decodeName(argument));
    process.start(payload.builderPath(), arguments);
    // Also false when the program could not be started, not just after two minutes.
    QVERIFY(process.waitForFinished(120'000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitCode() == 0, output.constData());
    // Empty when no count is found in the output, which is then shown as the reason for the
    // failure.
    const std::optional<qint64> real = counter.printedBlocks(output);
    QVERIFY2(real, output.constData());
    qInfo("%s: estimate %lld blocks, builder %lld blocks", qPrintable(counter.name()), estimate,
          *real);
    QVERIFY2(estimate <= *real, qPrintable(QStringLiteral("%1 > %2").arg(estimate).arg(*real)));
    // Close: within 1% or a few blocks.
    QVERIFY2(*real - estimate <= std::max<qint64>(4, *real / 100),
             qPrintable(QStringLiteral("%1 far below %2").arg(estimate).arg(*real)));
}

QTEST_MAIN(TestImageSize)
#include "tst_imagesize.moc"
