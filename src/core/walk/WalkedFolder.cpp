/*
 * Turns raw directory entry types and stat fields into entry kinds, translated names, a permission
 * answer and a single time number, without keeping any state.
 */
#include "walk/WalkedFolder.h"

#include <QCoreApplication>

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
    // DT_UNKNOWN ends here too: some file systems give no type when listing.
    default:
        return EntryKind::Unknown;
    }
}

EntryKind entryKindOfMode(unsigned int mode)
{
    // IFTODT keeps only the file type bits: 0100644 becomes 8, DT_REG.
    return entryKindOfType(IFTODT(mode));
}

QString entryKindName(EntryKind kind)
{
    // No default label, so a compiler can warn when a new kind lacks a name.
    switch (kind) {
    case EntryKind::RegularFile:
        return QCoreApplication::translate("WalkedFolder", "file");
    case EntryKind::Folder:
        return QCoreApplication::translate("WalkedFolder", "folder");
    case EntryKind::Symlink:
        return QCoreApplication::translate("WalkedFolder", "symbolic link");
    case EntryKind::Fifo:
        return QCoreApplication::translate("WalkedFolder", "FIFO");
    case EntryKind::Socket:
        return QCoreApplication::translate("WalkedFolder", "socket");
    case EntryKind::CharDevice:
        return QCoreApplication::translate("WalkedFolder", "character device");
    case EntryKind::BlockDevice:
        return QCoreApplication::translate("WalkedFolder", "block device");
    case EntryKind::Unknown:
        break;
    }
    return QCoreApplication::translate("WalkedFolder", "entry");
}

bool othersMayOpenFolder(quint32 mode)
{
    // Reading lists the names, execute reaches the entries: 0755 passes, 0744 and 0711 do not.
    return (mode & S_IROTH) != 0 && (mode & S_IXOTH) != 0;
}

qint64 changeTimeOf(const struct stat& status)
{
    // Nanoseconds since the epoch, widened before multiplying so a 32-bit time_t cannot overflow:
    // 2 s and 5 ns give 2,000,000,005.
    return qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
}
