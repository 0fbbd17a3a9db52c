#include "builder/StagedImageFile.h"

#include "support/BuildError.h"
#include "support/DeferredRemoval.h"
#include "support/FileDescriptor.h"
#include "support/PrivateDirectory.h"
#include "support/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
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

std::atomic<StagedImageFile::SyncCall> syncCall{&::fsync};

int syncToDisk(int fd)
{
    return syncCall.load(std::memory_order_relaxed)(fd);
}

// How the new image took the target's name, which tells how to give it back. Failed: the new
// image could not take the name, errno says why, and the earlier image is back where it was.
// Unavailable: the file system does not allow that way.
enum class Replacement
{
    Exchanged, // the earlier image is where the new one was
    Linked,    // the earlier image keeps a second name in the private directory
    MovedAway, // the earlier image went to the private directory first
    Renamed,   // there was no earlier image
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
        return Replacement::Exchanged;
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
        return Replacement::Linked;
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
        return Replacement::MovedAway;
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

// The earlier image back under its name, or none there when there was none; the new image
// goes with the private directory.
void undoReplacement(Replacement done, const QByteArray& staged, const QByteArray& target,
                     const QByteArray& kept)
{
    switch (done) {
    case Replacement::Exchanged:
        ::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
        break;
    case Replacement::Linked:
    case Replacement::MovedAway:
        std::rename(kept.constData(), target.constData());
        break;
    case Replacement::Renamed:
        std::rename(target.constData(), staged.constData());
        break;
    case Replacement::Unavailable:
    case Replacement::Failed:
        break;
    }
}

// The data first, then the inode with the permissions just given: fsync rather than
// fdatasync, which may leave the mode behind.
int syncFile(const QByteArray& path)
{
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isValid())
        return errno;
    return syncToDisk(file.get()) == 0 ? 0 : errno;
}

// What makes a rename last: the folder that holds the new name, flushed.
int syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray("/");
    const FileDescriptor directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.isValid())
        return errno;
    return syncToDisk(directory.get()) == 0 ? 0 : errno;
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

bool StagedImageFile::commit(const std::atomic<bool>* stop)
{
    const QByteArray staged = QFile::encodeName(path());
    const QByteArray target = QFile::encodeName(m_targetPath);
    const QByteArray keptPath = QFile::encodeName(m_directory->filePath(ReplacedFileName));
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
    // Most of the data is on its way already (the verification starts its writeback as it
    // reads): what is left is short to wait for.
    if (const int error = syncFile(staged))
        throwFlushError(error);
    if (stop && stop->load())
        return false;
    Replacement replaced = replacing ? replaceEarlierImage(staged, target, earlier, keptPath)
                                     : Replacement::Unavailable;
    if (replaced == Replacement::Failed)
        throwWriteError(errno);
    // A new image, or what is there is no regular file: a plain rename, as the kernel allows.
    if (replaced == Replacement::Unavailable) {
        if (std::rename(staged.constData(), target.constData()) != 0)
            throwWriteError(errno);
        replaced = Replacement::Renamed;
    }
    if (const int error = syncFolderOf(target)) {
        undoReplacement(replaced, staged, target, keptPath);
        throwFlushError(error);
    }
    return true;
}

void StagedImageFile::setSyncCall(SyncCall call)
{
    syncCall.store(call ? call : &::fsync);
}

void StagedImageFile::throwWriteError(int error) const
{
    throw BuildError(
        tr("Cannot write the image file %1: %2").arg(m_targetPath, systemErrorText(error)));
}

// The file system took the bytes but could not put them on the disk: a full disk met only now
// (thin storage, network file systems), or an I/O error.
void StagedImageFile::throwFlushError(int error) const
{
    throw BuildError(tr("The image %1 was not written: its data could not be stored on the disk "
                        "(%2).")
                         .arg(m_targetPath, systemErrorText(error)));
}
