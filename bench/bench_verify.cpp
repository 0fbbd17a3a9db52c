// Times the image verification against its floor, reading the image and every source file
// once with cat, on two generated folders, warm cache, best of several runs each:
//   large: 64 files of 16 MiB (1 GiB);
//   small: 200,000 small files, 50,000 of them in one folder, the rest 1,000 to a folder.
// Goal: verification at most 1.3 times the floor. Peak memory is measured in a child process
// that only verifies, and given per entry. Everything generated is removed at the end unless
// --keep is given (then a later run reuses it).
//
//   bench_verify [work-dir] [runs] [--keep]

#include "builders/genisoimage/GenisoimageArguments.h"
#include "iso/ImageVerifier.h"
#include "request/BuildRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The ratio counts against the time for reading the image and the files together, not the image
// alone; report() compares with it.
constexpr double GoalRatio = 1.3;
constexpr qint64 MiB = qint64(1) << 20;
constexpr int LargeFiles = 64;
constexpr qint64 LargeFileSize = 16 * MiB;
constexpr int FlatFolderFiles = 50'000;
constexpr int SmallFolders = 150;
constexpr int FilesPerSmallFolder = 1'000;
// Name of an empty file in the work folder that main() creates after both folders and both images
// are done. A run that stops halfway leaves no mark, so its partial set is never measured.
constexpr const char* CompleteMark = "tavrenix-bench-complete";

// Ends the program when ok is false. The reason printed comes from errno, so the call being tested
// has to be the last one that could have set it.
void check(bool ok, const char* what, const QByteArray& path)
{
    if (!ok)
        qFatal("cannot %s %s: %s", what, path.constData(), std::strerror(errno));
}

// A fast generator: the contents only need to differ from file to file.
struct Noise
{
    // Must start at a non-zero value: shifts and exclusive ors turn zero into zero, so every word
    // would then be zero.
    quint64 state;
    quint64 next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// Creates the file or replaces its contents. A size of 0 skips the loop and leaves an empty file,
// which generateSmall can ask for.
void writeBytes(const QByteArray& path, const char* data, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, "create", path);
    // write() may take fewer bytes than it was offered, so each pass goes on from what is already
    // written: after 10 MiB of 16, the next call offers the remaining 6.
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        check(n > 0, "write", path);
        done += n;
    }
    ::close(fd);
}

void generateLarge(const QByteArray& folder)
{
    check(QDir().mkpath(QFile::decodeName(folder)), "create", folder);
    // One buffer of 2,097,152 words serves all the files. The size has to stay a multiple of 8, as
    // the file is written straight from these words.
    std::vector<quint64> buffer(size_t(LargeFileSize / 8));
    Noise noise{0x9E3779B97F4A7C15ull};
    for (int i = 0; i < LargeFiles; ++i) {
        // The generator runs on from one file to the next without being seeded again, which is
        // what makes the contents differ.
        for (quint64& word : buffer)
            word = noise.next();
        writeBytes(folder + "/part-" + QByteArray::number(i) + ".bin",
                   reinterpret_cast<const char*>(buffer.data()), LargeFileSize);
    }
}

void generateSmall(const QByteArray& folder)
{
    // The fixed seed gives the same sizes and contents at each generation, so figures from
    // separate runs describe the same tree.
    Noise noise{20261214};
    char data[4096];
    const auto makeFiles = [&](const QByteArray& subfolder, int count, int first) {
        check(QDir().mkpath(QFile::decodeName(subfolder)), "create", subfolder);
        for (int i = 0; i < count; ++i) {
            // From 0 to 4095 bytes, so a file always fits in the buffer and some files may be
            // empty.
            const qint64 size = qint64(noise.next() % sizeof data);
            for (qint64 j = 0; j < size; j += 8) {
                const quint64 word = noise.next();
                // The last word is cut to what is left: for a size of 10, the first pass copies 8
                // bytes and the second copies 2.
                std::memcpy(data + j, &word, size_t(std::min<qint64>(8, size - j)));
            }
            writeBytes(subfolder + "/file-" + QByteArray::number(first + i) + ".txt", data, size);
        }
    };
    // Numbers run on across the folders, so no file name occurs twice: flat holds 0 to 49,999,
    // folder-0 starts at 50,000, folder-2 at 52,000, and folder-149 ends at 199,999.
    makeFiles(folder + "/flat", FlatFolderFiles, 0);
    for (int f = 0; f < SmallFolders; ++f)
        makeFiles(folder + "/folder-" + QByteArray::number(f), FilesPerSmallFolder,
                  FlatFolderFiles + f * FilesPerSmallFolder);
}

// Runs a program to its end, without a time limit, and ends the benchmark unless it exits normally
// with status 0. With output given, it receives all of the standard output.
void run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    // Without this, cat's output would come back through a pipe and pile up in this process, and
    // timeFloor would measure that as well.
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    if (output)
        *output = process.readAllStandardOutput();
}

void buildImage(const QString& folder, const QString& image)
{
    const QString builder = QStandardPaths::findExecutable(QStringLiteral("genisoimage"));
    if (builder.isEmpty())
        qFatal("genisoimage is not installed");
    QStringList arguments{QStringLiteral("-quiet")};
    BuildRequest request;
    request.folder = folder;
    request.charset = Charset(QStringLiteral("UTF-8"));
    request.label = QByteArrayLiteral("BENCH");
    // QProcess encodes its arguments as file names again when it starts the program, so decoding
    // them the same way here brings the original bytes to the builder.
    for (const QByteArray& argument : genisoimageArguments(request, image))
        arguments.append(QFile::decodeName(argument));
    run(builder, arguments);
}

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// cat of the image and of every source file, each written to /dev/null.
double timeFloor(const QString& image, const QString& folder, double* imageTime)
{
    QElapsedTimer timer;
    timer.start();
    // The clock is not restarted between the two commands: imageTime receives the time up to the
    // end of the first, and the return value covers both.
    run(QStringLiteral("cat"), {image});
    *imageTime = milliseconds(timer);
    // The folder goes in as $1 rather than inside the script, so spaces or quotes in its path need
    // no escaping; the extra "sh" fills $0. The "+" passes many files to one cat, which keeps
    // process starts from inflating the floor.
    run(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("find \"$1\" -type f -exec cat {} + > /dev/null"),
         QStringLiteral("sh"), folder});
    return milliseconds(timer);
}

ImageVerifier::Report verify(const QString& image, const QString& folder)
{
    // As the program will run it: with a progress callback, which adds the totals pass.
    ImageVerifier::Options options;
    qint64 calls = 0;
    // The callback does next to nothing, so the time measured is the verifier's. It refers to the
    // local counter, which lives until verifyImage returns.
    options.progress = [&calls](qint64, qint64) {
        ++calls;
    };
    return verifyImage(image, folder, options);
}

// A figure of /proc/self/status, in KiB.
long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the field name match whole. A line such as "VmHWM:   12345 kB" is then cut
    // down to "12345 kB", and its first word gives 12345. A field that is not there gives -1.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child's side: verify once and print how far the resident set grew above where it was,
// in KiB. The peak is reset first: it would otherwise start at what the parent had used.
int verifyOnly(const QString& image, const QString& folder)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes the kernel set VmHWM back to the current resident size. It has to come
    // before VmRSS is read, so that both figures start from the same point.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak resident set size");
    clear.close();
    const long before = statusKiB("VmRSS");
    const ImageVerifier::Report report = verify(image, folder);
    // measure() reads this line back as exactly two fields. With 20,000 KiB before and a peak of
    // 26,000, a successful verification prints "6000 1". The exit status stays 0 even for
    // differences; the second field reports them.
    std::printf("%ld %d\n", statusKiB("VmHWM") - before, report.ok ? 1 : 0);
    return 0;
}

// What measure() finds for one folder and its image. Times are in milliseconds; floor already
// contains floorImage, so the time for the source files is their difference.
struct Figures
{
    double floor = 0;
    double floorImage = 0;
    double verification = 0;
    long peakKiB = 0;
    qint64 files = 0;
    qint64 bytes = 0;
};

// Times floor and verification in turn, so that a change in the machine's load touches both, and
// keeps the lowest of each. The two minimums may come from different runs.
Figures measure(const QString& image, const QString& folder, int runs)
{
    Figures figures;
    double imageTime = 0;
    timeFloor(image, folder, &imageTime); // warms the cache
    // Finds out before any timing whether image and folder agree, and supplies the counts of files
    // and bytes. The results of the timed verifications below are not looked at.
    const ImageVerifier::Report first = verify(image, folder);
    if (!first.ok)
        qFatal("the verification failed: %s",
               qPrintable(first.differences.join(QLatin1Char('\n'))));
    figures.files = first.filesCompared;
    figures.bytes = first.bytesCompared;
    // Larger than any real time, so the first run always replaces both.
    figures.floor = figures.verification = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double floor = timeFloor(image, folder, &imageTime);
        if (floor < figures.floor) {
            figures.floor = floor;
            // Taken together with its floor, since the lowest image time of another run would make
            // the files' share in report() wrong.
            figures.floorImage = imageTime;
        }
        QElapsedTimer timer;
        timer.start();
        verify(image, folder);
        figures.verification = std::min(figures.verification, milliseconds(timer));
    }
    QByteArray output;
    // Starts this same program again; main() recognises the option and goes straight to
    // verifyOnly. The memory that this process has gathered so far stays out of the figure.
    run(QCoreApplication::applicationFilePath(), {QStringLiteral("--verify-only"), image, folder},
        &output);
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() != 2 || fields[1] != "1")
        qFatal("the memory run failed: %s", output.constData());
    figures.peakKiB = fields[0].toLong();
    return figures;
}

// Prints one folder's figures and returns whether its goal was met. A floor of 1,000 ms allows up
// to 1,300 ms of verification.
bool report(const char* name, const Figures& figures)
{
    const double ratio = figures.verification / figures.floor;
    const bool met = ratio <= GoalRatio;
    std::printf("%s: %lld files, %lld bytes compared\n", name, figures.files, figures.bytes);
    std::printf("  floor %.0f ms (cat of the image %.0f ms, of the files %.0f ms), "
                "verification %.0f ms\n",
                figures.floor, figures.floorImage, figures.floor - figures.floorImage,
                figures.verification);
    std::printf("  verification / floor: %.2f (goal: at most %.2f) %s\n", ratio, GoalRatio,
                met ? "met" : "MISSED");
    std::printf("  peak memory growth: %ld KiB\n", figures.peakKiB);
    return met;
}

// The large set has few entries: its growth is the verifier's fixed buffers. What the small
// set needs beyond them is what its entries cost, names included.
void reportPerEntry(const Figures& large, const Figures& small)
{
    // 50,000 files in flat, 150 folders with 1,000 files each plus the folders themselves, then
    // flat and the root: 200,152 entries.
    const qint64 entries = FlatFolderFiles + SmallFolders * (FilesPerSmallFolder + 1) + 2;
    // Growth of 30,000 KiB for the small set and 10,000 for the large one leaves 20,480,000 bytes:
    // about 102.3 per entry, or 409.6 per file of the flat folder.
    const double beyond = double(small.peakKiB - large.peakKiB) * 1024.0;
    std::printf("memory per entry, beyond %ld KiB of fixed buffers: %.1f bytes over the %lld "
                "entries of the small set; %.1f per entry of its largest folder (%d), whose "
                "listings are held while it is compared\n",
                large.peakKiB, beyond / double(entries), entries, beyond / FlatFolderFiles,
                FlatFolderFiles);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    // Has to come before the other arguments are read: the child would otherwise take
    // "--verify-only" for its work folder.
    if (arguments.value(1) == QStringLiteral("--verify-only"))
        return verifyOnly(arguments.value(2), arguments.value(3));
    // Taken out of the list first, so that --keep may stand anywhere without shifting the work
    // folder and the number of runs.
    const bool keep = arguments.removeAll(QStringLiteral("--keep")) > 0;
    const QString work =
        arguments.value(1, QDir::tempPath() + QStringLiteral("/tavrenix-bench-verify"));
    const int runs = std::max(1, arguments.value(2, QStringLiteral("3")).toInt());
    const QDir workDir(work);

    // With the mark present, generation is skipped and the folders and images already there are
    // measured.
    if (!QFile::exists(workDir.filePath(QString::fromLatin1(CompleteMark)))) {
        if (workDir.exists() && !workDir.isEmpty(QDir::AllEntries | QDir::Hidden)) {
            std::fprintf(stderr,
                         "%s is neither empty nor a complete generated set; give an "
                         "empty or a missing folder\n",
                         qPrintable(work));
            return 2;
        }
        std::printf("generating in %s...\n", qPrintable(work));
        std::fflush(stdout);
        generateLarge(QFile::encodeName(workDir.filePath(QStringLiteral("large"))));
        generateSmall(QFile::encodeName(workDir.filePath(QStringLiteral("small"))));
        buildImage(workDir.filePath(QStringLiteral("large")),
                   workDir.filePath(QStringLiteral("large.iso")));
        buildImage(workDir.filePath(QStringLiteral("small")),
                   workDir.filePath(QStringLiteral("small.iso")));
        // Has to stay the last step of the generation, because its presence vouches for everything
        // above.
        QFile mark(workDir.filePath(QString::fromLatin1(CompleteMark)));
        check(mark.open(QIODevice::WriteOnly), "create", CompleteMark);
    }

    const Figures large = measure(workDir.filePath(QStringLiteral("large.iso")),
                                  workDir.filePath(QStringLiteral("large")), runs);
    const Figures small = measure(workDir.filePath(QStringLiteral("small.iso")),
                                  workDir.filePath(QStringLiteral("small")), runs);
    std::printf("best of %d runs, warm cache\n", runs);
    bool met = report("large", large);
    // Not a short-circuit "&&": the small set's figures have to be printed even when the large set
    // missed its goal.
    met &= report("small", small);
    reportPerEntry(large, small);
    std::printf("goals %s\n", met ? "met" : "MISSED");
    // Removes the whole work folder, including a set that an earlier run kept, unless this run is
    // given --keep too.
    if (!keep)
        QDir(work).removeRecursively();
    return 0;
}
