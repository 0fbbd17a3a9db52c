// The build without the window, as scripts run it: the executable itself (or, where a row needs
// a stand-in builder, the same build in scripted_build_probe), without a display or a session
// bus, on folders made here. Each row checks the exit status, the report against its document,
// the image and what is left in the output folder.

#include "builders/EmbeddedBuilders.h"
#include "common/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

using TestSupport::writeFile;

namespace {

// A file name in Latin-1, not UTF-8.
constexpr char NotUtf8Name[] = "/caf\xe9.txt";

enum class Disturbance
{
    None,
    SignalDuringTheBuild, // the signal of the exit status (128 + N) once the builder runs
    SmallTmpfs,           // the output folder is a 1 MiB tmpfs
    RoomGoesWhileWriting, // the output folder is an 8 MiB tmpfs, filled as the builder writes
    TerminalAnsweringYes, // on a terminal (script(1)), where "y" is typed
    TerminalAtEndOfInput, // on a terminal whose input ends at once: no answer can come
};

struct Run
{
    int exitStatus = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// What a script's environment may lack: no display, no session bus, no platform plugin asked.
QProcessEnvironment headlessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// The documented fields (docs/build-report.md), each with the JSON types it may have.
QList<QPair<QString, QStringList>> documentedFields()
{
    QFile document(QStringLiteral(TAVRENIX_SOURCE_DIR "/docs/build-report.md"));
    if (!document.open(QIODevice::ReadOnly))
        qFatal("docs/build-report.md cannot be read");
    const QString text = QString::fromUtf8(document.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("```fields\n"));
    const qsizetype end = text.indexOf(QStringLiteral("```"), start + 3);
    QList<QPair<QString, QStringList>> fields;
    const QStringList lines =
        text.mid(start, end - start).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    for (const QString& line : lines) {
        const QStringList words =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        fields.append({words.at(0), words.at(1).split(QLatin1Char('|'))});
    }
    return fields;
}

QString jsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing");
}

QJsonValue field(const QJsonObject& report, const QString& path)
{
    QJsonValue value = report;
    for (const QString& part : path.split(QLatin1Char('.')))
        value = value.toObject().value(part);
    return value;
}

// The paths of the report's values, through its objects (an array's items are described with
// the array).
void collectPaths(const QJsonObject& object, const QString& prefix, QStringList& paths)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = prefix + it.key();
        paths.append(path);
        if (it.value().isObject())
            collectPaths(it.value().toObject(), path + QLatin1Char('.'), paths);
    }
}

// Whether the list names the path, or an object above it whose members the prose describes
// (the failure's fields, each step's milliseconds).
bool isDocumented(const QString& path, const QList<QPair<QString, QStringList>>& fields)
{
    if (path == QStringLiteral("steps") || path.startsWith(QStringLiteral("steps.")))
        return true;
    return std::any_of(fields.cbegin(), fields.cend(), [&path](const auto& documented) {
        return documented.first == path || path.startsWith(documented.first + QLatin1Char('.')) ||
               documented.first.startsWith(path + QLatin1Char('.'));
    });
}

// Every documented field is there, with one of its documented types, and every field there is
// documented.
QStringList undocumentedShapes(const QJsonObject& report)
{
    static const QList<QPair<QString, QStringList>> fields = documentedFields();
    QStringList faults;
    for (const auto& [path, types] : fields) {
        const QString type = jsonTypeName(field(report, path));
        if (!types.contains(type))
            faults.append(path + QStringLiteral(": ") + type);
    }
    QStringList paths;
    collectPaths(report, QString(), paths);
    for (const QString& path : std::as_const(paths)) {
        if (!isDocumented(path, fields))
            faults.append(path + QStringLiteral(": not in the document"));
    }
    if (fields.size() < 30)
        faults.append(QStringLiteral("the document lists only %1 fields").arg(fields.size()));
    return faults;
}

QString sha256sumOf(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {path});
    if (!process.waitForFinished(60'000))
        return {};
    return QString::fromLatin1(process.readAllStandardOutput().left(64));
}

} // namespace

Q_DECLARE_METATYPE(Disturbance)

class TestScriptedBuild : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void build_data();
    void build();

private:
    void makeFolder(const QString& kind);
    Run runBuild(const QString& standIn, const QStringList& arguments, Disturbance disturbance,
                 int signalNumber, bool unprivileged);
    void fillTheRoomOnceWritten(const QString& output);

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<TestSupport::TmpfsMount> m_tmpfs;
};

void TestScriptedBuild::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(QDir(m_work->path()).mkpath(QStringLiteral("folder")));
    QVERIFY(QDir(m_work->path()).mkpath(QStringLiteral("out")));
}

void TestScriptedBuild::cleanup()
{
    m_tmpfs.reset();
    // An unreadable folder could not be removed, nor a name that is not UTF-8 by Qt.
    const QString folder = m_work->filePath(QStringLiteral("folder"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::unlink((QFile::encodeName(folder) + NotUtf8Name).constData());
    m_work.reset();
}

void TestScriptedBuild::makeFolder(const QString& kind)
{
    const QString folder = m_work->filePath(QStringLiteral("folder"));
    if (kind == QStringLiteral("none")) {
        QVERIFY(QDir(folder).removeRecursively());
        return;
    }
    writeFile(folder + QStringLiteral("/a.txt"), "hello\n");
    writeFile(folder + QStringLiteral("/sub/b.bin"), QByteArray(100'000, 'b'));
    if (kind == QStringLiteral("invalid name")) {
        // Not UTF-8: the check refuses it under that charset.
        const QByteArray path = QFile::encodeName(folder) + NotUtf8Name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    } else if (kind == QStringLiteral("private")) {
        writeFile(folder + QStringLiteral("/secret.txt"), "secret");
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("/secret.txt"),
                                      QFile::ReadOwner | QFile::WriteOwner));
    } else if (kind == QStringLiteral("unreadable file")) {
        // Unreadable by its owner too, unless root, whom the build does not run as here.
        writeFile(folder + QStringLiteral("/locked.txt"), "locked");
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("/locked.txt"), {}));
    } else if (kind == QStringLiteral("large")) {
        // Random bytes: no builder or file system makes them small.
        QFile random(QStringLiteral("/dev/urandom"));
        QVERIFY(random.open(QIODevice::ReadOnly));
        writeFile(folder + QStringLiteral("/large.bin"), random.read(30'000'000));
    } else if (kind == QStringLiteral("4 MB")) {
        writeFile(folder + QStringLiteral("/big.bin"), QByteArray(4'000'000, 'x'));
    } else if (kind == QStringLiteral("unreadable")) {
        QVERIFY(QFile::setPermissions(folder, QFile::WriteOwner));
    } else if (kind == QStringLiteral("read-only output")) {
        const QString readOnly = m_work->filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(readOnly));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther));
    }
}

// What another program might write meanwhile, once the builder has written half a mebibyte:
// all the room but 256 KiB.
void TestScriptedBuild::fillTheRoomOnceWritten(const QString& output)
{
    QStorageInfo room(output);
    const qint64 empty = room.bytesAvailable();
    QDeadlineTimer deadline(60'000);
    while (empty - room.bytesAvailable() < 512 * 1024 && !deadline.hasExpired()) {
        QThread::msleep(5);
        room.refresh();
    }
    // The builder goes on writing meanwhile: the filler takes what it can of that room, and a
    // disk full before it has all of it is what it is there for.
    QFile filler(output + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray chunk(64 * 1024, 'f');
    for (qint64 left = room.bytesAvailable() - 256 * 1024; left > 0; left -= chunk.size()) {
        if (filler.write(chunk.constData(), std::min<qint64>(left, chunk.size())) <= 0)
            break;
    }
}

Run TestScriptedBuild::runBuild(const QString& standIn, const QStringList& arguments,
                                Disturbance disturbance, int signalNumber, bool unprivileged)
{
    QProcess process;
    process.setProcessEnvironment(headlessEnvironment());
    process.setWorkingDirectory(m_work->path());
    const bool onTerminal = disturbance == Disturbance::TerminalAnsweringYes ||
                            disturbance == Disturbance::TerminalAtEndOfInput;
    if (onTerminal) {
        // Standard input and error on a pseudo-terminal, as a user's shell has them.
        QStringList words{QStringLiteral(TAVRENIX_EXECUTABLE)};
        for (const QString& argument : arguments)
            words.append(QLatin1Char('\'') + argument + QLatin1Char('\''));
        process.start(QStringLiteral("script"), {"--quiet", "--return", "--command",
                                                 words.join(QLatin1Char(' ')), "/dev/null"});
        if (disturbance == Disturbance::TerminalAnsweringYes)
            process.write("y\n");
    } else if (unprivileged && TestSupport::runningAsRoot()) {
        // Root reads and writes anything: the user "nobody" does not.
        process.start(
            QStringLiteral("setpriv"),
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", TAVRENIX_EXECUTABLE} +
                arguments);
    } else if (standIn.isEmpty()) {
        process.start(QStringLiteral(TAVRENIX_EXECUTABLE), arguments);
    } else {
        process.start(QStringLiteral(TAVRENIX_SCRIPTED_BUILD_PROBE),
                      QStringList{standIn} + arguments);
    }
    process.closeWriteChannel(); // without a terminal: nobody to answer
    if (!process.waitForStarted())
        return {};
    if (disturbance == Disturbance::SignalDuringTheBuild) {
        qint64 builder = 0;
        QDeadlineTimer deadline(30'000);
        while (!(builder = TestSupport::childRunningAProgram(process.processId())) &&
               !deadline.hasExpired())
            QThread::msleep(1);
        if (!builder)
            return {};
        // Paused, the builder is surely under way when the signal comes.
        ::kill(pid_t(builder), SIGSTOP);
        ::kill(pid_t(process.processId()), signalNumber);
    } else if (disturbance == Disturbance::RoomGoesWhileWriting) {
        fillTheRoomOnceWritten(m_work->filePath(QStringLiteral("out")));
    }
    Run run;
    if (!process.waitForFinished(120'000))
        return run;
    run.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    // The terminal shows both streams as one.
    if (onTerminal)
        std::swap(run.standardOutput, run.standardError);
    return run;
}

void TestScriptedBuild::build_data()
{
    QTest::addColumn<QString>("folderKind");
    QTest::addColumn<QStringList>("options"); // after --build FOLDER --output IMAGE
    QTest::addColumn<QString>("standIn");     // a stand-in builder; empty: the executable itself
    QTest::addColumn<Disturbance>("disturbance");
    QTest::addColumn<bool>("earlierImage"); // an image is there before the build
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("result");        // the report's; empty: no report
    QTest::addColumn<QStringList>("leftAfter"); // what the output folder holds afterwards
    QTest::addColumn<QString>("told");          // what standard error says, in part

    const QStringList report = {"--report", "report.json"};
    const QStringList imageOnly = {"image.iso"};
    const QStringList nothing;
    using D = Disturbance;

    QTest::newRow("built, with its report") << "plain" << report << "" << D::None << false << 0
                                            << "succeeded" << imageOnly << "All Done !";
    QTest::newRow("built over an earlier image, SHA-256")
        << "plain" << (report + QStringList{"--sha256", "--label", "cidata"}) << "" << D::None
        << true << 0 << "succeeded" << QStringList{"image.iso", "image.iso.sha256"} << "All Done !";
    QTest::newRow("report on standard output, quiet")
        << "plain" << QStringList{"--report", "-", "--quiet"} << "" << D::None << false << 0
        << "succeeded" << imageOnly << "";
    QTest::newRow("refused by the check")
        << "invalid name" << (report + QStringList{"-c", "UTF-8", "--sha256"}) << "" << D::None
        << true << 3 << "refused" << imageOnly << "UTF-8";
    QTest::newRow("refused: label too long")
        << "plain" << (report + QStringList{"--label", QString(40, QLatin1Char('L'))}) << ""
        << D::None << false << 3 << "refused" << nothing << "Shorten the label";
    QTest::newRow("refused: label one character longer than the window's field")
        << "plain" << (report + QStringList{"--label", QString(32, QLatin1Char('L'))}) << ""
        << D::None << false << 3 << "refused" << nothing << "at most 31";
    QTest::newRow("declined: private entry, no terminal")
        << "private" << report << "" << D::None << true << 4 << "declined" << imageOnly << "--yes";
    QTest::newRow("declined: unreadable file, no terminal")
        << "unreadable file" << report << "" << D::None << true << 4 << "declined" << imageOnly
        << "--yes";
    QTest::newRow("private entry, asked on a terminal")
        << "private" << report << "" << D::TerminalAnsweringYes << false << 0 << "succeeded"
        << imageOnly << "Build anyway? [y/N]";
    QTest::newRow("declined: private entry, end of input on a terminal")
        << "private" << report << "" << D::TerminalAtEndOfInput << true << 4 << "declined"
        << imageOnly << "Build anyway? [y/N] Nothing was built";
    QTest::newRow("private entry, --yes")
        << "private" << (report + QStringList{"--yes"}) << "" << D::None << false << 0
        << "succeeded" << imageOnly << "All Done !";
    // Under the C locale the progress line speaks English throughout, the estimate included.
    QTest::newRow("progress with the builder's estimate, in English")
        << "large" << (report + QStringList{"--builder", "xorriso"}) << TestSupport::PacedBuilder
        << D::None << false << 0 << "succeeded" << imageOnly << "% — finish expected at ";
    QTest::newRow("failed: the builder crashes")
        << "plain" << (report + QStringList{"--sha256"}) << "crasher" << D::None << true << 1
        << "failed" << imageOnly << "crashed";
    for (const auto& [name, number] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGINT", SIGINT},
                                       std::pair{"SIGHUP", SIGHUP}}) {
        QTest::addRow("stopped by %s", name)
            << "large" << (report + QStringList{"--builder", "xorriso", "--sha256"})
            << TestSupport::PacedBuilder << D::SignalDuringTheBuild << true << 128 + number
            << "stopped" << imageOnly << "stopped";
    }
    QTest::newRow("full disk: 1 MiB tmpfs")
        << "large" << (report + QStringList{"--sha256"}) << "" << D::SmallTmpfs << false << 3
        << "refused" << nothing << "";
    QTest::newRow("full disk: the room goes while the builder writes")
        << "4 MB" << (report + QStringList{"--builder", "xorriso", "--sha256"}) << "slowxorriso"
        << D::RoomGoesWhileWriting << true << 1 << "failed" << QStringList{"filler", "image.iso"}
        << "ran out of space";
    // Refused before any build: what the window never lets through.
    QTest::newRow("refused: no such folder") << "none" << report << "" << D::None << true << 3
                                             << "refused" << imageOnly << "does not exist";
    QTest::newRow("refused: unreadable folder")
        << "unreadable" << report << "" << D::None << true << 3 << "refused" << imageOnly
        << "cannot be read: Permission denied";
    QTest::newRow("refused: output inside the folder")
        << "plain" << QStringList{"--output", "folder/sub/image.iso"} << "" << D::None << false << 3
        << "" << nothing << "Select an output path out of the folder path";
    QTest::newRow("refused: no such output folder")
        << "plain" << QStringList{"--output", "out/none/image.iso"} << "" << D::None << false << 3
        << "" << nothing << "Cannot create the image file in";
    QTest::newRow("refused: read-only output folder")
        << "read-only output" << (report + QStringList{"--output", "read-only/image.iso"}) << ""
        << D::None << true << 3 << "refused" << imageOnly << "Cannot create the image file in";
    QTest::newRow("usage error: unknown charset")
        << "plain" << (report + QStringList{"--charset", "klingon"}) << "" << D::None << false << 2
        << "" << nothing << "Unknown charset";
    QTest::newRow("usage error: unknown builder")
        << "plain" << (report + QStringList{"--builder", "mkisofs"}) << "" << D::None << false << 2
        << "" << nothing << "Unknown image builder";
}

void TestScriptedBuild::build()
{
    QFETCH(QString, folderKind);
    QFETCH(QStringList, options);
    QFETCH(QString, standIn);
    QFETCH(Disturbance, disturbance);
    QFETCH(bool, earlierImage);
    QFETCH(int, exitStatus);
    QFETCH(QString, result);
    QFETCH(QStringList, leftAfter);
    QFETCH(QString, told);

    if (options.contains(QStringLiteral("xorriso")) && !isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this row needs xorriso, which this build does not embed");
    makeFolder(folderKind);
    const QString output = m_work->filePath(QStringLiteral("out"));
    if (disturbance == Disturbance::SmallTmpfs) {
        if (!TestSupport::runningAsRoot())
            QSKIP("mounting a tmpfs needs root");
        m_tmpfs = std::make_unique<TestSupport::TmpfsMount>(output, 0, "size=1m");
        if (!m_tmpfs->isMounted())
            QSKIP("a tmpfs cannot be mounted here");
    } else if (disturbance == Disturbance::RoomGoesWhileWriting) {
        if (!TestSupport::runningAsRoot())
            QSKIP("mounting a tmpfs needs root");
        m_tmpfs = std::make_unique<TestSupport::TmpfsMount>(output, 0, "size=8m");
        if (!m_tmpfs->isMounted())
            QSKIP("a tmpfs cannot be mounted here");
    }
    const bool unprivileged = folderKind == QStringLiteral("unreadable") ||
                              folderKind == QStringLiteral("unreadable file") ||
                              folderKind == QStringLiteral("read-only output");
    if (unprivileged) {
        // The user "nobody" reaches the work folder and writes the report.
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(m_work->path(), everyone));
        QVERIFY(QFile::setPermissions(output, everyone | QFile::WriteOther));
    }
    const QString image = output + QStringLiteral("/image.iso");
    if (earlierImage)
        writeFile(image, "earlier");
    const qsizetype reportIndex = options.indexOf(QStringLiteral("--report")) + 1;
    if (reportIndex > 0 && options.at(reportIndex) != QStringLiteral("-"))
        options[reportIndex] = output + QLatin1Char('/') + options.at(reportIndex);

    const Run run = runBuild(
        standIn,
        QStringList{"--build", m_work->filePath(QStringLiteral("folder")), "--output", image} +
            options,
        disturbance, exitStatus - 128, unprivileged);
    QCOMPARE(run.exitStatus, exitStatus);
    QVERIFY2(run.standardError.contains(told.toUtf8()), run.standardError.constData());
    // The toolkit says nothing of its own.
    QVERIFY2(!run.standardError.contains("qt.") && !run.standardError.contains("QObject"),
             run.standardError.constData());

    // The report, where it was asked for and the command line was right.
    QByteArray json = run.standardOutput;
    if (reportIndex > 0 && options.at(reportIndex) != QStringLiteral("-")) {
        // A wrong command line writes none.
        QCOMPARE(QFile::exists(options.at(reportIndex)), !result.isEmpty());
        if (!result.isEmpty())
            json = TestSupport::readFile(options.at(reportIndex));
        QFile::remove(options.at(reportIndex));
    } else {
        QVERIFY2(run.standardOutput.isEmpty() || reportIndex > 0, run.standardOutput.constData());
    }
    if (result.isEmpty()) {
        QVERIFY(json.isEmpty());
    } else {
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(json, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QCOMPARE(report.value(QStringLiteral("version")).toInt(), 1);
        QCOMPARE(report.value(QStringLiteral("result")).toString(), result);
        QCOMPARE(report.value(QStringLiteral("exitStatus")).toInt(), exitStatus);
        const QStringList faults = undocumentedShapes(report);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        if (exitStatus == 0) {
            QCOMPARE(field(report, QStringLiteral("image.bytes")).toInteger(),
                     QFileInfo(image).size());
            // The plain folder's two files, and the one each other kind adds.
            QCOMPARE(field(report, QStringLiteral("verified.files")).toInt(),
                     folderKind == QStringLiteral("plain") ? 2 : 3);
            QCOMPARE(field(report, QStringLiteral("changes.madeReadable.count")).toInt(),
                     folderKind == QStringLiteral("private") ? 1 : 0);
            const QString label = options.contains(QStringLiteral("cidata"))
                                      ? QStringLiteral("cidata")
                                      : QStringLiteral("Image ISO");
            QCOMPARE(field(report, QStringLiteral("labels.joliet")).toString(), label);
            // The primary descriptor holds what the builder made of it.
            QVERIFY(!field(report, QStringLiteral("labels.iso9660")).toString().isEmpty());
        }
        if (result == QStringLiteral("declined")) {
            // The report names what the question named.
            QVERIFY(!field(report, QStringLiteral("details")).toString().isEmpty());
            QCOMPARE(field(report, QStringLiteral("changes.leftOut.count")).toInt(),
                     folderKind == QStringLiteral("unreadable file") ? 1 : 0);
            QCOMPARE(field(report, QStringLiteral("changes.madeReadable.count")).toInt(),
                     folderKind == QStringLiteral("private") ? 1 : 0);
            if (folderKind == QStringLiteral("unreadable file")) {
                QCOMPARE(field(report, QStringLiteral("changes.leftOut.items"))
                             .toArray()
                             .at(0)
                             .toObject()
                             .value(QStringLiteral("path"))
                             .toString(),
                         QStringLiteral("locked.txt"));
            }
        }
        if (options.contains(QStringLiteral("--sha256")) && exitStatus == 0) {
            const QString digest = sha256sumOf(image);
            QCOMPARE(field(report, QStringLiteral("image.sha256")).toString(), digest);
            QCOMPARE(TestSupport::readFile(image + QStringLiteral(".sha256")),
                     (digest + QStringLiteral("  image.iso\n")).toLatin1());
            QProcess check;
            check.setWorkingDirectory(output);
            check.start(QStringLiteral("sha256sum"), {"-c", "--status", "image.iso.sha256"});
            QVERIFY(check.waitForFinished());
            QCOMPARE(check.exitCode(), 0);
        }
    }

    // The image: the new one, verified by a second reader, or the earlier one untouched.
    if (exitStatus == 0)
        QVERIFY(TestSupport::isoinfo({"-d", "-i", image}).contains("Joliet"));
    else if (earlierImage)
        QCOMPARE(TestSupport::readFile(image), QByteArray("earlier"));
    QStringList left = TestSupport::entriesOf(output);
    left.removeAll(QStringLiteral("lost+found"));
    QCOMPARE(left, leftAfter);
}

QTEST_GUILESS_MAIN(TestScriptedBuild)
#include "tst_scriptedbuild.moc"
