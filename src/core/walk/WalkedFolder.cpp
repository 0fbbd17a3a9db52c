#include "WalkedFolder.h"

#include <dirent.h>
#include <sys/stat.h>

EntryKind entryKindOfType(unsigned char direntType)
{
    switch (direntType) {
    case DT_REG:
        return EntryKind::RegularFile;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Symlink;
    case DT_FIFO:
        return EntryKind::Fifo;
    case DT_SOCK:
        return EntryKind::Socket;
    case DT_CHR:
        return EntryKind::CharDevice;
    case DT_BLK:
        return EntryKind::BlockDevice;
    default:
        return EntryKind::Unknown;
    }
}

EntryKind entryKindOfMode(unsigned int mode)
{
    return entryKindOfType(IFTODT(mode));
}

QString entryKindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::RegularFile:
        return QStringLiteral("file");
    case EntryKind::Folder:
        return QStringLiteral("folder");
    case EntryKind::Symlink:
        return QStringLiteral("symbolic link");
    case EntryKind::Fifo:
        return QStringLiteral("FIFO");
    case EntryKind::Socket:
        return QStringLiteral("socket");
    case EntryKind::CharDevice:
        return QStringLiteral("character device");
    case EntryKind::BlockDevice:
        return QStringLiteral("block device");
    case EntryKind::Unknown:
        break;
    }
    return QStringLiteral("entry");
}

qint64 changeTimeOf(const struct stat& status)
{
    return qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
}
