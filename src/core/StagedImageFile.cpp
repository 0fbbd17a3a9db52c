#include "StagedImageFile.h"

#include "BuildError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString stagingTemplate(const QString& targetPath)
{
    const QFileInfo target(targetPath);
    return target.absolutePath() + QStringLiteral("/.%1.XXXXXX.part").arg(target.fileName());
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

StagedImageFile::StagedImageFile(const QString& targetPath)
    : m_targetPath(QFileInfo(targetPath).absoluteFilePath()), m_file(stagingTemplate(targetPath))
{
    if (!m_file.open()) {
        throw BuildError(QStringLiteral("Cannot create the image file in %1: %2")
                             .arg(QFileInfo(m_targetPath).absolutePath(), m_file.errorString()));
    }
    m_file.close();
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
    m_file.setAutoRemove(false);
}
