/*
 * Unpacks the embedded builder and its libraries into a temporary directory and prepares the
 * environment to run it in. The constructor does all the writing or throws BuildError; the
 * directory is a finished member by then, so a throw still removes what was written.
 */
#include "BuilderPayload.h"

#include "BuildError.h"

#include <QDir>
#include <QFile>

namespace {

const QString BuilderResourceType = QStringLiteral("EXEFILE");
const QString LibraryResourceType = QStringLiteral("DLLFILE");

// Resource paths are case-sensitive, so the directory is listed and each entry compared without
// case. Gives an empty path when none matches.
QString resourcePath(const QString& type, const QString& name)
{
    const QDir typeDirectory(QLatin1String(":/") + type);
    const QStringList entries = typeDirectory.entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return typeDirectory.filePath(entry);
    }
    return {};
}

} // namespace

QString temporaryDirectory()
{
    return QDir::tempPath() + QLatin1Char('/');
}

void extractResourceToFile(const QString& type, const QString& name, const QString& path)
{
    const QString source = resourcePath(type, name);
    QFile resource(source);
    if (source.isEmpty() || !resource.open(QIODevice::ReadOnly))
        throw BuildError(QStringLiteral("Resource %1 not found").arg(name));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BuildError(QStringLiteral("Cannot create file %1").arg(path), file.errorString());
    const QByteArray bytes = resource.readAll();
    // Writes are buffered, so a full disk may show only at the flush.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw BuildError(QStringLiteral("Stream write error"), file.errorString());
}

BuilderPayload::BuilderPayload(const QString& builderResource)
    : m_directory(temporaryDirectory() + QStringLiteral("tavrenix-XXXXXX"))
{
    if (!m_directory.isValid()) {
        throw BuildError(
            QStringLiteral("Cannot create a private directory in %1").arg(temporaryDirectory()),
            m_directory.errorString());
    }
    extractResourceToFile(BuilderResourceType, builderResource, builderPath());
    // A newly written file is not executable; without this the builder could not be started.
    QFile::setPermissions(builderPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList libraries =
        QDir(QLatin1String(":/") + LibraryResourceType).entryList(QDir::Files);
    // Libraries keep their resource names, since the loader looks them up by exact file name.
    for (const QString& soname : libraries)
        extractResourceToFile(LibraryResourceType, soname, QDir(directory()).filePath(soname));
}

QString BuilderPayload::builderPath() const
{
    return m_directory.filePath(QLatin1String(BuilderName));
}

QProcessEnvironment BuilderPayload::builderEnvironment(QProcessEnvironment base) const
{
    const QString key = QStringLiteral("LD_LIBRARY_PATH");
    const QString inherited = base.value(key);
    // The colon is added only before an inherited value: an empty entry in the list would make the
    // loader search the current directory.
    base.insert(key,
                inherited.isEmpty() ? directory() : directory() + QLatin1Char(':') + inherited);
    return base;
}
