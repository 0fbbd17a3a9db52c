#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <sys/stat.h>

// What a walk of a folder tree met in one folder: the input of the checks made before a
// build. Names are raw bytes, as the file system holds them; nothing is followed.
enum class EntryKind
{
    RegularFile,
    Folder,
    Symlink,
    Fifo,
    Socket,
    CharDevice,
    BlockDevice,
    Unknown
};

struct WalkedEntry
{
    QByteArray name;
    EntryKind kind = EntryKind::Unknown;
    qint64 size = 0;      // regular files only
    bool readable = true; // a file can be opened for reading, a folder listed and entered
    // Regular files only: a file with more than one link is stored once in the image, so the
    // size estimate counts each (device, inode) once.
    quint32 links = 1;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray linkTarget = {}; // symbolic links only: the target, raw bytes
    // The modification time in seconds since the epoch, as the builder stores it: files,
    // FIFOs, sockets and devices only (a folder's is its own; a link gets its target's).
    std::optional<qint64> modified = {};
    // The status change time in nanoseconds since the epoch: regular files, FIFOs, sockets
    // and devices that were looked up; 0 when unknown.
    qint64 changed = 0;
    // The stat mode (kind and permissions) of a regular file that was looked up; 0 when unknown.
    quint32 mode = 0;
};

struct WalkedFolder
{
    QByteArray path; // relative to the walked folder, '/'-separated; empty for the folder itself
    int depth = 0;   // 0 for the walked folder itself
    QList<WalkedEntry> entries;
    // 0, or the errno that kept the folder from being opened (no entries) or listed to its end.
    int error = 0;
    std::optional<qint64> modified = {}; // the folder's own, when it could be opened
    qint64 changed = 0; // the folder's status change time in nanoseconds; 0 when unknown
    quint32 mode = 0;   // the folder's own stat mode, when it could be opened; 0 when unknown
    // A folder between the walked folder and this one (both left out) keeps others (users who
    // are neither its owner nor in its group) from listing or entering it.
    bool closedToOthersAbove = false;
};

// A stat's change time in nanoseconds since the epoch.
qint64 changeTimeOf(const struct stat& status);

// Whether a folder of this stat mode lets others (users who are neither its owner nor in its
// group) both list and enter it.
bool othersMayOpenFolder(quint32 mode);

// The kind of a listed entry from its d_type; Unknown where the file system gave none.
EntryKind entryKindOfType(unsigned char direntType);
// The kind from a stat mode.
EntryKind entryKindOfMode(unsigned int mode);
// "file", "folder", "symbolic link"…, for messages.
QString entryKindName(EntryKind kind);
