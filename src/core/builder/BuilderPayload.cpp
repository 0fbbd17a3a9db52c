/*
 * Unpacks an embedded image builder and its shared libraries into a private directory it can run
 * from. The constructor adds up the payload's size, then goes through the candidate directories:
 * each is checked for fitness, and the first in which the whole payload can be written is kept.
 * Failures along the way become reasons, which reach the user only when no candidate works. The
 * paths and the environment then come from the directory kept, and the destructor gives it away
 * for removal.
 */
#include "builder/BuilderPayload.h"

#include "builders/ImageBuilder.h"
#include "support/BuildError.h"
#include "support/DeferredRemoval.h"
#include "support/PrivateDirectory.h"
#include "support/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString BuilderResourceType = QStringLiteral("EXEFILE");
const QString LibraryResourceType = QStringLiteral("DLLFILE");
const QString LibraryListType = QStringLiteral("LIBLIST");
// Shared by the directories made here and the search for stale ones; after a change, those left
// under the old prefix are no longer found.
const QString PayloadPrefix = QStringLiteral("tavrenix-");
// Room for the directory, the lock file and block rounding, beyond the files' own sizes.
constexpr qint64 PayloadSlack = 64 * 1024;

// Resource paths are case-sensitive, so the type's directory is listed and each name compared.
// Returns an empty string when nothing matches, which callers have to test for.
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

// The reasons a directory is passed over, in the words the user reads.
QString reasonFor(int error)
{
    // An exceeded quota reads as a full disk, and EPERM as EACCES, since the user's remedy is the
    // same.
    switch (error) {
    case ENOENT:
        return BuilderPayload::tr("does not exist");
    case ENOTDIR:
        return BuilderPayload::tr("not a directory");
    case EACCES:
    case EPERM:
        return BuilderPayload::tr("permission denied");
    case EROFS:
        return BuilderPayload::tr("read-only file system");
    case ENOSPC:
    case EDQUOT:
        return BuilderPayload::tr("no space left on device");
    default:
        return systemErrorText(error);
    }
}

// The libraries the builder links, by soname: each builder embedded has its list; a stand-in
// builder of the tests has none and gets them all.
QStringList librariesOf(const QString& builderResource)
{
    QFile list(resourcePath(LibraryListType, builderResource));
    // An empty file name means that resourcePath() found no list, so there is nothing to open.
    if (list.fileName().isEmpty() || !list.open(QIODevice::ReadOnly))
        return QDir(QLatin1String(":/") + LibraryResourceType).entryList(QDir::Files);
    QStringList sonames;
    // Trimming drops a carriage return, and the empty piece after the last newline is not taken
    // for a library.
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            sonames.append(QString::fromUtf8(line.trimmed()));
    }
    return sonames;
}

// With a builder of 900000 bytes and libraries of 300000, this gives 1265536. A library that is
// not embedded adds nothing here; writePayload() is what fails on it.
qint64 payloadSize(const QString& builderSource, const QStringList& libraries)
{
    qint64 size = QFileInfo(builderSource).size() + PayloadSlack;
    for (const QString& soname : libraries)
        size += QFileInfo(resourcePath(LibraryResourceType, soname)).size();
    return size;
}

QString cacheCandidate()
{
    const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    // An unset or relative XDG_CACHE_HOME is ignored, as the XDG specification asks.
    const QString base =
        QDir::isAbsolutePath(cacheHome) ? cacheHome : QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/tavrenix"));
}

// mkdir -p with private folders. Returns the error number of the first failure, or 0.
int makePath(const QByteArray& path)
{
    // EEXIST also comes back when a plain file has the name; the constructor calls unfitness()
    // next, which reports that as not a directory.
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    // The parent is missing: make it first, then try again. For "/home/u/.cache/tavrenix" without
    // a ".cache", the call for "/home/u/.cache" comes between the two attempts.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return ENOENT;
    if (const int error = makePath(path.first(slash)))
        return error;
    // Another copy of the program may have made the folder since the first attempt, so EEXIST
    // counts as success here too.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// Why the directory cannot hold the payload, or nothing when it can.
QString unfitness(const QString& directory, qint64 payloadBytes)
{
    // These checks give a clear reason before anything is written, but the state can change
    // afterwards. A write that fails later is still caught in the constructor.
    const QByteArray path = QFile::encodeName(directory);
    struct stat status
    {};
    if (::stat(path.constData(), &status) != 0)
        return reasonFor(errno);
    if (!S_ISDIR(status.st_mode))
        return reasonFor(ENOTDIR);
    struct statvfs fileSystem
    {};
    if (::statvfs(path.constData(), &fileSystem) != 0)
        return reasonFor(errno);
    if (fileSystem.f_flag & ST_RDONLY)
        return reasonFor(EROFS);
    if (fileSystem.f_flag & ST_NOEXEC)
        return BuilderPayload::tr("mounted noexec");
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 10 blocks of
    // 4096 bytes are 40960, too few for any payload, as PayloadSlack alone is 65536.
    if (qint64(fileSystem.f_bavail) * qint64(fileSystem.f_frsize) < payloadBytes)
        return reasonFor(ENOSPC);
    // Creating files in a directory needs both write and search permission. AT_EACCESS asks for
    // the effective user, the one that the later writes run as.
    if (::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return reasonFor(errno);
    return {};
}

void writePayload(const PrivateDirectory& directory, const QString& builderResource,
                  const QString& programName, const QStringList& libraries)
{
    const QString builder = directory.filePath(programName);
    extractResourceToFile(BuilderResourceType, builderResource, builder);
    // The file is created with mode 0600, so the builder needs its execute bit added. The
    // libraries are only loaded, which takes no such bit.
    QFile::setPermissions(builder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& soname : libraries)
        extractResourceToFile(LibraryResourceType, soname, directory.filePath(soname));
}

} // namespace

QString temporaryDirectory()
{
    // Not QDir::tempPath(), which is empty for a TMPDIR that does not exist: the user must
    // read the directory that was tried.
    const QString temp = qEnvironmentVariable("TMPDIR");
    // Cleaning first makes "/var/tmp" and "/var/tmp/" both come out as "/var/tmp/".
    return QDir::cleanPath(temp.isEmpty() ? QStringLiteral("/tmp") : temp) + QLatin1Char('/');
}

QStringList payloadDirectoryCandidates()
{
    QStringList candidates{temporaryDirectory().chopped(1)};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        candidates.append(QDir::cleanPath(runtime));
    candidates.append(cacheCandidate());
    // Keeps the first of equal paths, so the order of preference holds. It works on plain text,
    // which is why each path was cleaned before.
    candidates.removeDuplicates();
    return candidates;
}

void removeStalePayloadDirectories()
{
    for (const QString& candidate : payloadDirectoryCandidates())
        PrivateDirectory::removeStale(candidate, PayloadPrefix);
}

// An existing file at the path is overwritten, and after a failed write the partial file stays:
// the caller's directory has to take it away.
void extractResourceToFile(const QString& type, const QString& name, const QString& path)
{
    const QString source = resourcePath(type, name);
    QFile resource(source);
    if (source.isEmpty() || !resource.open(QIODevice::ReadOnly))
        throw BuildError(BuilderPayload::tr("Resource %1 not found").arg(name));

    // O_CLOEXEC keeps programs started meanwhile from holding the file open for writing, which
    // would make running the builder fail with ETXTBSY.
    const int file =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        throw BuildError(BuilderPayload::tr("Cannot create file %1").arg(path),
                         systemErrorText(errno));
    const QByteArray bytes = resource.readAll();
    qsizetype done = 0;
    // One write may take only part of the data: of 100000 bytes it might accept 65536, and the
    // next round then offers the remaining 34464.
    while (done < bytes.size()) {
        const ssize_t written = ::write(file, bytes.constData() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk. The error is
            // saved before close(), which may overwrite errno.
            const int error = written < 0 ? errno : ENOSPC;
            ::close(file);
            throw BuildError(
                BuilderPayload::tr("Cannot write file %1: %2").arg(path, systemErrorText(error)));
        }
        done += written;
    }
    // A file system may report a failed write only when the file is closed.
    if (::close(file) != 0 && errno != EINTR)
        throw BuildError(
            BuilderPayload::tr("Cannot write file %1: %2").arg(path, systemErrorText(errno)));
}

// A missing builder throws at once, as no other directory would help. Otherwise m_directory is set
// only after the whole payload is written, so a constructed object has a complete one.
BuilderPayload::BuilderPayload(const QString& builderResource, const QString& programName)
    : m_programName(programName)
{
    const QString builderSource = resourcePath(BuilderResourceType, builderResource);
    if (builderSource.isEmpty())
        throw BuildError(BuilderPayload::tr("Resource %1 not found").arg(builderResource));
    const QStringList libraries = librariesOf(builderResource);
    const qint64 bytes = payloadSize(builderSource, libraries);
    const QString cache = cacheCandidate();

    QStringList passedOver;
    for (const QString& candidate : payloadDirectoryCandidates()) {
        // The cache folder is the program's own: made when it is needed.
        const int cacheError = candidate == cache ? makePath(QFile::encodeName(candidate)) : 0;
        QString reason = cacheError ? reasonFor(cacheError) : unfitness(candidate, bytes);
        if (reason.isEmpty()) {
            auto directory = std::make_unique<PrivateDirectory>(candidate, PayloadPrefix);
            if (!directory->isValid()) {
                reason = reasonFor(directory->error());
            } else {
                // A failed write only rules out this candidate. The partly filled directory is
                // still owned by the local pointer, so it goes before the next candidate is tried.
                try {
                    writePayload(*directory, builderResource, programName, libraries);
                    m_directory = std::move(directory);
                    return;
                } catch (const BuildError& error) {
                    reason = error.details().isEmpty() ? error.text()
                                                       : tr("%1: %2", "an error and its cause")
                                                             .arg(error.text(), error.details());
                }
            }
        }
        passedOver.append(
            tr("%1: %2", "a directory and why it was passed over").arg(candidate, reason));
    }
    throw BuildError(tr("No temporary directory can hold the image builder:\n%1\n"
                        "Set TMPDIR to a writable directory that allows programs "
                        "to run.")
                         .arg(passedOver.join(QLatin1Char('\n'))));
}

// Off the caller's thread, which may be the window's, as any private directory's removal.
BuilderPayload::BuilderPayload(const ImageBuilder& builder)
    : BuilderPayload(builder.resourceName(), builder.programName())
{}

// Keep the object until the builder has exited, since its program and libraries go with the
// directory.
BuilderPayload::~BuilderPayload()
{
    DeferredRemoval::remove(std::move(m_directory));
}

QString BuilderPayload::directory() const
{
    return m_directory->path();
}

QString BuilderPayload::builderPath() const
{
    return m_directory->filePath(m_programName);
}

QProcessEnvironment BuilderPayload::builderEnvironment(QProcessEnvironment base) const
{
    const QString key = QStringLiteral("LD_LIBRARY_PATH");
    const QString inherited = base.value(key);
    // No colon is added without an inherited value: the loader reads an empty element as the
    // current directory.
    base.insert(key,
                inherited.isEmpty() ? directory() : directory() + QLatin1Char(':') + inherited);
    return base;
}
