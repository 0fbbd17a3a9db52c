#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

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
    bool readable = true; // a file can be opened for reading, a folder listed
    // Regular files only: a file with more than one link is stored once in the image, so the
    // size estimate counts each (device, inode) once.
    quint32 links = 1;
    quint64 device = 0;
    quint64 inode = 0;
};

struct WalkedFolder
{
    QByteArray path; // relative to the walked folder, '/'-separated; empty for the folder itself
    int depth = 0;   // 0 for the walked folder itself
    QList<WalkedEntry> entries;
};
