#include "support/PrivateDirectory.h"

#include "support/FileDescriptor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char LockFileName[] = ".tavrenix.lock";
constexpr char PendingLockFileName[] = ".tavrenix.lock.new";
constexpr int UniqueLength = 6; // the XXXXXX of mkdtemp

int openDirectoryAt(int parent, const char* name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QList<QByteArray> namesIn(int directory)
{
    QList<QByteArray> names;
    // fdopendir takes the descriptor it is given: hand it a second one to the same directory.
    DIR* listing = ::fdopendir(openDirectoryAt(directory, "."));
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

// Removes everything below the directory without following links. Our directories hold files
// only; a folder found inside is emptied the same way.
void removeContents(int directory)
{
    for (const QByteArray& name : namesIn(directory)) {
        // Linux says EISDIR for a folder, POSIX allows EPERM.
        if (::unlinkat(directory, name.constData(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        const FileDescriptor inner(openDirectoryAt(directory, name.constData()));
        if (inner.isValid())
            removeContents(inner.get());
        ::unlinkat(directory, name.constData(), AT_REMOVEDIR);
    }
}

bool isAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool hasOurName(const QByteArray& name, const QByteArray& prefix)
{
    if (name.size() != prefix.size() + UniqueLength || !name.startsWith(prefix))
        return false;
    const QByteArray unique = name.sliced(prefix.size());
    return std::all_of(unique.cbegin(), unique.cend(), isAlphanumeric);
}

bool removeIfStale(int parent, const QByteArray& name)
{
    const FileDescriptor directory(openDirectoryAt(parent, name.constData()));
    struct stat status
    {};
    if (!directory.isValid() || ::fstat(directory.get(), &status) != 0 ||
        status.st_uid != ::geteuid())
        return false;
    // O_NONBLOCK: a FIFO put in the lock file's place must not hold the sweep up.
    const FileDescriptor lock(
        ::openat(directory.get(), LockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!lock.isValid() || ::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
        return false;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return false; // in use by a running copy
    removeContents(directory.get());
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace

PrivateDirectory::PrivateDirectory(const QString& parent, const QString& prefix)
{
    QByteArray path =
        QFile::encodeName(QDir(parent).filePath(prefix + QString(UniqueLength, QLatin1Char('X'))));
    if (!::mkdtemp(path.data())) {
        m_error = errno;
        return;
    }
    // The lock file gets its name only once locked, so a sweeping copy never finds it free.
    const FileDescriptor directory(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FileDescriptor lock(directory.isValid()
                            ? ::openat(directory.get(), PendingLockFileName,
                                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                            : -1);
    if (!lock.isValid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::renameat(directory.get(), PendingLockFileName, directory.get(), LockFileName) != 0) {
        m_error = errno;
        if (directory.isValid())
            removeContents(directory.get());
        ::rmdir(path.constData());
        return;
    }
    m_path = QFile::decodeName(path);
    m_lockDescriptor = lock.release();
}

PrivateDirectory::~PrivateDirectory()
{
    if (!isValid())
        return;
    const QByteArray path = QFile::encodeName(m_path);
    const FileDescriptor directory(
        ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.isValid())
        removeContents(directory.get());
    ::rmdir(path.constData());
    // Released last: until the directory is gone, nobody else may take it for stale.
    ::close(m_lockDescriptor);
}

QString PrivateDirectory::filePath(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}

int PrivateDirectory::removeStale(const QString& parent, const QString& prefix)
{
    const FileDescriptor directory(
        ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.isValid())
        return 0;
    const QByteArray encodedPrefix = QFile::encodeName(prefix);
    int removed = 0;
    for (const QByteArray& name : namesIn(directory.get())) {
        if (hasOurName(name, encodedPrefix) && removeIfStale(directory.get(), name))
            ++removed;
    }
    return removed;
}
