#include "builder/StagedImageFile.h"

#include "support/BuildError.h"
#include "support/PrivateDirectory.h"
#include "support/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private directory rather than a pre-made file: the builder then creates the image file
// itself. Truncating an existing file instead makes ext4 flush it when the builder closes it,
// which doubles the time of a build.
const QString StagingPrefix = QStringLiteral(".tavrenix-");
const QString StagedFileName = QStringLiteral("image.iso");

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

StagedImageFile::StagedImageFile(const QString& targetPath)
    : m_targetPath(QFileInfo(targetPath).absoluteFilePath())
{
    const QString folder = QFileInfo(m_targetPath).absolutePath();
    PrivateDirectory::removeStale(folder, StagingPrefix);
    m_directory = std::make_unique<PrivateDirectory>(folder, StagingPrefix);
    if (!m_directory->isValid()) {
        throw BuildError(tr("Cannot create the image file in %1: %2")
                             .arg(folder, systemErrorText(m_directory->error())));
    }
}

StagedImageFile::~StagedImageFile() = default;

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
    if (::lstat(target.constData(), &earlier) == 0 && S_ISREG(earlier.st_mode)) {
        mode = earlier.st_mode & 0777;
        // Root may keep the owner, a member of the group the group; others keep their own.
        [[maybe_unused]] const bool kept =
            ::chown(staged.constData(), earlier.st_uid, earlier.st_gid) == 0 ||
            ::chown(staged.constData(), uid_t(-1), earlier.st_gid) == 0;
    }
    if (::chmod(staged.constData(), mode) != 0 ||
        std::rename(staged.constData(), target.constData()) != 0) {
        throw BuildError(
            tr("Cannot write the image file %1: %2").arg(m_targetPath, systemErrorText(errno)));
    }
}
