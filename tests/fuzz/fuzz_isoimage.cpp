// libFuzzer entry: each input is an image from its first volume descriptor on, read through
// both trees in both layouts and then verified against a small folder, so that the verifier's
// own paths over odd listings run too. The 16 sectors before the descriptors, which no reader
// looks at, are added back as zeros: the fuzzer spends no mutations on them.

#include "iso/ImageVerifier.h"
#include "iso/IsoImageReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr off_t SystemAreaSize = 16 * 2048;

struct Workspace
{
    Workspace()
        : fd(::memfd_create("image", MFD_CLOEXEC)),
          imagePath(QStringLiteral("/proc/self/fd/%1").arg(fd))
    {
        if (fd < 0 || !folder.isValid())
            qFatal("cannot prepare the fuzzing workspace");
        // The names of the seed images, so that contents are compared as well.
        QDir(folder.path()).mkpath(QStringLiteral("sub"));
        for (const auto& [name, contents] :
             {std::pair{"file.txt", "hello\n"}, {"sub/inner.txt", "inner"}, {"empty.txt", ""}}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(contents);
        }
        // The file that the seeds in several extents hold, so that their parts are compared.
        QFile parts(folder.filePath(QStringLiteral("aaaa")));
        if (parts.open(QIODevice::WriteOnly))
            parts.write(QByteArray(2 * 2048, 'a') + QByteArray(1000, 'b') +
                        "end of the second part");
    }
    ~Workspace() { ::close(fd); }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    int fd;
    QString imagePath;
    QTemporaryDir folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Workspace workspace;
    if (::ftruncate(workspace.fd, 0) != 0 || ::ftruncate(workspace.fd, SystemAreaSize) != 0 ||
        ::pwrite(workspace.fd, data, size, SystemAreaSize) != static_cast<ssize_t>(size))
        return 0;

    IsoImageReader reader;
    if (reader.open(workspace.imagePath)) {
        for (const auto tree : {IsoImageReader::Tree::Primary, IsoImageReader::Tree::Joliet})
            for (const auto layout :
                 {IsoImageReader::Layout::Resolved, IsoImageReader::Layout::AsRecorded})
                reader.walk(tree, layout,
                            [](const QByteArray&, const IsoImageReader::Listing& listing) {
                                for (const IsoImageReader::Entry& entry : listing.entries) {
                                    listing.linkTarget(entry);
                                    listing.dataSize(entry);
                                }
                                return true;
                            });
    }
    verifyImage(workspace.imagePath, workspace.folder.path());
    return 0;
}
