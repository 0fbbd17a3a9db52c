#pragma once

#include <QCoreApplication>
#include <QString>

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

    // Moves the file over the target. An image it replaces passes on its permissions (and
    // owner and group, where this user may set them); a new one gets those of a newly created
    // file. Throws BuildError on failure, leaving the target as it was. Returns without
    // freeing the replaced image's blocks: it stays in the private directory until that goes.
    void commit();

private:
    [[noreturn]] void throwWriteError(int error) const;

    QString m_targetPath;
    std::unique_ptr<PrivateDirectory> m_directory;
};
