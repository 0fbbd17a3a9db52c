#pragma once

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <memory>

class PrivateDirectory;

// Where the builder writes the image: a new file, in a private directory made beside the image
// file to write. Only a successful build moves it over the target, so a failed build neither
// leaves a partial image nor touches an image that was there before. Removed unless committed.
// The directory's name has a fixed length (.tavrenix-XXXXXX), so any image name that the file
// system takes can be built. The directory goes on the removal thread (DeferredRemoval), with
// the image it holds: the new one unless committed, else the one it replaced.
class StagedImageFile
{
    Q_DECLARE_TR_FUNCTIONS(StagedImageFile)

public:
    // First removes what killed copies of the program left staged in that folder; for a worker
    // thread. The pages of an image to be replaced leave the page cache on the removal thread.
    // Throws BuildError when the directory cannot be made beside the target.
    explicit StagedImageFile(const QString& targetPath);
    ~StagedImageFile();

    QString path() const;

    // Moves the file over the target, once its data is on the disk, then waits until the
    // folder's new entry is on the disk too: a power cut at any moment leaves one image or the
    // other, never neither. Blocks as long as the disk needs: for a worker thread. An image it
    // replaces passes on its permissions (and owner and group, where this user may set them); a
    // new one gets those of a newly created file. Throws BuildError on failure (a flush that
    // fails on a full disk or an I/O error included), leaving the target as it was. Returns
    // false, the target untouched, when stop is set once the data is flushed. Returns without
    // freeing the replaced image's blocks: it stays in the private directory until that goes.
    bool commit(const std::atomic<bool>* stop = nullptr);

    // The call that puts what is written through a file descriptor on the disk: fsync unless
    // a test sets another (one that fails, since no file system at hand makes fsync fail);
    // null sets fsync again.
    using SyncCall = int (*)(int fd);
    static void setSyncCall(SyncCall call);

private:
    [[noreturn]] void throwWriteError(int error) const;
    [[noreturn]] void throwFlushError(int error) const;

    QString m_targetPath;
    std::unique_ptr<PrivateDirectory> m_directory;
};
