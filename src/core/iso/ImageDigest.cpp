#include "iso/ImageDigest.h"

#include "iso/GrowingFile.h"
#include "support/BuildError.h"
#include "support/FileDescriptor.h"
#include "support/Sha256.h"
#include "support/SystemError.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Large enough for few system calls, small enough to stay in the processor's caches.
constexpr qint64 ChunkBytes = 1 << 20;

[[noreturn]] void unreadable(const QString& imagePath)
{
    throw BuildError(QCoreApplication::translate("ImageDigest", "Cannot read the image to compute "
                                                                "its SHA-256: %1 (%2)")
                         .arg(imagePath, systemErrorText(errno)));
}

} // namespace

QByteArray sha256OfGrowingImage(const QString& imagePath, const std::atomic<bool>& complete,
                                const std::atomic<bool>* stop)
{
    GrowingFile image(imagePath, complete, stop);
    if (!image.waitForFile())
        return {};
    const FileDescriptor fd(
        ::open(QFile::encodeName(imagePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd)
        unreadable(imagePath);
    Sha256 digest;
    std::vector<char> buffer(ChunkBytes);
    qint64 offset = 0;
    for (;;) {
        // A batch of several chunks at a time: the writer is woken less, and so is this thread.
        const qint64 available = image.waitForSize(offset + 1, offset + 8 * ChunkBytes);
        if (image.stopped())
            return {};
        if (available <= offset) {
            if (image.endedShort())
                break; // the writer is done, and all of it is read
            continue;
        }
        while (offset < available) {
            const qint64 wanted = std::min(ChunkBytes, available - offset);
            const ssize_t got = ::pread(fd.get(), buffer.data(), size_t(wanted), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                unreadable(imagePath);
            digest.addData(QByteArrayView(buffer.data(), got));
            offset += got;
        }
    }
    return digest.hexResult();
}
