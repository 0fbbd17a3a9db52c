#include "StagedImageFile.h"

#include "BuildError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// A private directory rather than a pre-made file: the builder then creates the image file
// itself. Truncating an existing file instead makes ext4 flush it when the builder closes it,
// which doubles the time of a build.
QString stagingTemplate(const QString& targetPath)
{
    const QFileInfo target(targetPath);
    return target.absolutePath() + QStringLiteral("/.%1.tavrenix-XXXXXX").arg(target.fileName());
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

StagedImageFile::StagedImageFile(const QString& targetPath)
    : m_targetPath(QFileInfo(targetPath).absoluteFilePath()),
      m_directory(stagingTemplate(targetPath))
{
    if (!m_directory.isValid()) {
        throw BuildError(
            QStringLiteral("Cannot create the image file in %1: %2")
                .arg(QFileInfo(m_targetPath).absolutePath(), m_directory.errorString()));
    }
}

QString StagedImageFile::path() const
{
    return m_directory.filePath(QFileInfo(m_targetPath).fileName());
}

void StagedImageFile::commit()
{
    const QByteArray staged = QFile::encodeName(path());
    const QByteArray target = QFile::encodeName(m_targetPath);
    if (::chmod(staged.constData(), 0666 & ~currentUmask()) != 0 ||
        std::rename(staged.constData(), target.constData()) != 0) {
        throw BuildError(QStringLiteral("Cannot write the image file %1: %2")
                             .arg(m_targetPath, QString::fromLocal8Bit(std::strerror(errno))));
    }
}
