#include "builder/StagedImageFile.h"

#include "support/BuildError.h"
#include "support/DeferredRemoval.h"
#include "support/FileDescriptor.h"
#include "support/PrivateDirectory.h"
#include "support/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private directory rather than a pre-made file: the builder then creates the image file
// itself. Truncating an existing file instead makes ext4 flush it when the builder closes it,
// which doubles the time of a build.
const QString StagingPrefix = QStringLiteral(".tavrenix-");
const QString StagedFileName = QStringLiteral("image.iso");
// Where a replaced image waits for its removal when it cannot simply trade places with the new.
const QString ReplacedFileName = QStringLiteral("replaced.iso");

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Failed: the new image could not take the name, errno says why, and the earlier image is back
// where it was. Unavailable: the file system does not allow that way.
enum class Replacement
{
    Done,
    Unavailable,
    Failed,
};

bool isSameFile(const QByteArray& path, const struct stat& expected)
{
    struct stat status
    {};
    return ::lstat(path.constData(), &status) == 0 && status.st_dev == expected.st_dev &&
           status.st_ino == expected.st_ino;
}

// The new image and the old trade places in one step: the old one is never without its name
// for a moment, and it leaves with the private directory. Only the file seen before may go
// there: a folder put in its place meanwhile would be removed with the directory.
Replacement exchange(const QByteArray& staged, const QByteArray& target, const struct stat& earlier)
{
    if (::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) !=
        0)
        return Replacement::Unavailable; // a file system without it, or the target went
    if (isSameFile(staged, earlier))
        return Replacement::Done;
    ::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
    return Replacement::Unavailable;
}

// Where names cannot be exchanged: a second link keeps the old image's blocks while the new
// image takes its name, so the rename only drops a link.
Replacement replaceKeepingALink(const QByteArray& staged, const QByteArray& target,
                                const QByteArray& kept)
{
    if (::link(target.constData(), kept.constData()) != 0)
        return Replacement::Unavailable;
    if (std::rename(staged.constData(), target.constData()) == 0)
        return Replacement::Done;
    const int error = errno;
    ::unlink(kept.constData());
    errno = error;
    return Replacement::Failed;
}

// Where files have one link only (FAT): the old image moves away first, and comes back should
// the new one not take its place, or should something else have taken its name meanwhile.
Replacement replaceMovingAway(const QByteArray& staged, const QByteArray& target,
                              const struct stat& earlier, const QByteArray& kept)
{
    if (std::rename(target.constData(), kept.constData()) != 0)
        return Replacement::Unavailable;
    if (!isSameFile(kept, earlier)) {
        std::rename(kept.constData(), target.constData());
        return Replacement::Unavailable;
    }
    if (std::rename(staged.constData(), target.constData()) == 0)
        return Replacement::Done;
    const int error = errno;
    std::rename(kept.constData(), target.constData());
    errno = error;
    return Replacement::Failed;
}

// Renaming over the earlier image would free its blocks before the call returns: it leaves
// its name for the private directory instead, whose removal comes later, off this thread.
Replacement replaceEarlierImage(const QByteArray& staged, const QByteArray& target,
                                const struct stat& earlier, const QByteArray& kept)
{
    Replacement done = exchange(staged, target, earlier);
    if (done == Replacement::Unavailable)
        done = replaceKeepingALink(staged, target, kept);
    if (done == Replacement::Unavailable)
        done = replaceMovingAway(staged, target, earlier, kept);
    return done;
}

// The image to be replaced is of no more use in memory: its cached pages go while the builder
// runs. Left there, they slowed the builder's writing of a 4 GiB image by half and more on a
// busy machine with memory to spare (no difference on an idle one). The drop itself takes
// 0.4 s for 4 GiB: on the removal thread, not before the builder. The image itself is
// untouched, should the build fail.
void dropCachedPages(const QString& path)
{
    const FileDescriptor file(::open(QFile::encodeName(path).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status
    {};
    if (file.isValid() && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode))
        ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
}

} // namespace

StagedImageFile::StagedImageFile(const QString& targetPath)
    : m_targetPath(QFileInfo(targetPath).absoluteFilePath())
{
    const QString folder = QFileInfo(m_targetPath).absolutePath();
    PrivateDirectory::removeStale(folder, StagingPrefix);
    DeferredRemoval::post([target = m_targetPath] { dropCachedPages(target); });
    m_directory = std::make_unique<PrivateDirectory>(folder, StagingPrefix);
    if (!m_directory->isValid()) {
        throw BuildError(tr("Cannot create the image file in %1: %2")
                             .arg(folder, systemErrorText(m_directory->error())));
    }
}

// The directory may hold a whole image, new or replaced: its removal is no work for the
// caller's thread, which may be the window's.
StagedImageFile::~StagedImageFile()
{
    DeferredRemoval::remove(std::move(m_directory));
}

QString StagedImageFile::path() const
{
    return m_directory->filePath(StagedFileName);
}

void StagedImageFile::commit()
{
    const QByteArray staged = QFile::encodeName(path());
    const QByteArray target = QFile::encodeName(m_targetPath);
    mode_t mode = 0666 & ~currentUmask();
    struct stat earlier
    {};
    const bool replacing = ::lstat(target.constData(), &earlier) == 0 && S_ISREG(earlier.st_mode);
    if (replacing) {
        mode = earlier.st_mode & 0777;
        // Root may keep the owner, a member of the group the group; others keep their own.
        [[maybe_unused]] const bool kept =
            ::chown(staged.constData(), earlier.st_uid, earlier.st_gid) == 0 ||
            ::chown(staged.constData(), uid_t(-1), earlier.st_gid) == 0;
    }
    if (::chmod(staged.constData(), mode) != 0)
        throwWriteError(errno);
    const Replacement replaced =
        replacing ? replaceEarlierImage(staged, target, earlier,
                                        QFile::encodeName(m_directory->filePath(ReplacedFileName)))
                  : Replacement::Unavailable;
    if (replaced == Replacement::Failed)
        throwWriteError(errno);
    // A new image, or what is there is no regular file: a plain rename, as the kernel allows.
    if (replaced == Replacement::Unavailable &&
        std::rename(staged.constData(), target.constData()) != 0)
        throwWriteError(errno);
}

void StagedImageFile::throwWriteError(int error) const
{
    throw BuildError(
        tr("Cannot write the image file %1: %2").arg(m_targetPath, systemErrorText(error)));
}
