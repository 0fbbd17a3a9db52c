#pragma once

#include "walk/WalkedFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Folders with the cases that are awkward for an image, real images built from them by
// genisoimage with the program's options, and byte patches on those images.
namespace IsoFixture {

// What the fixture put at a path: the reader and the verifier must find the same.
struct ExpectedEntry
{
    QByteArray path; // relative, '/'-separated raw bytes
    EntryKind kind = EntryKind::Unknown;
    qint64 size = 0;   // regular files
    QByteArray target; // symbolic links
};

enum class NameSet
{
    Utf8,
    Latin1
};

// Fills root (which must exist) with long, accented and hidden names, a folder ten levels
// deep, links of every shape, a FIFO, a socket, a hard link, empty and multi-chunk files, and
// a character device when the system allows making one. Latin1 adds a name that is not UTF-8.
QList<ExpectedEntry> makeAwkwardFolder(const QByteArray& root, NameSet names = NameSet::Utf8);

// Removes a tree whose names need not be valid in any encoding, which QDir cannot always do.
void removeTree(const QByteArray& path);

// Runs genisoimage with the program's options; false, with its output in the warning, on failure.
bool buildImage(const QString& folder, const QString& image,
                const QString& charset = QStringLiteral("UTF-8"),
                const QStringList& extraOptions = {});

// The Joliet name genisoimage gives a local name under -joliet-long, for names the fixture uses.
QString jolietNameOf(QByteArrayView localName, NameSet names = NameSet::Utf8);

// The byte offset of the directory record named identifier (as recorded: "FILE.TXT;1", or
// UCS-2 for Joliet) inside the folder that starts at block; -1 when there is none.
qint64 findRecord(const QByteArray& image, quint32 block, const QByteArray& identifier);

// The block of the root folder of the primary tree, or of the Joliet tree.
quint32 rootBlock(const QByteArray& image, bool joliet = false);

// Folders listed by isoinfo -l, one line per entry: "folder|name|kind|size|block[|target]",
// kind being isoinfo's first mode letter. joliet lists with -J, otherwise with -R.
QStringList isoinfoListing(const QString& image, bool joliet);

quint32 le32(const QByteArray& bytes, qint64 offset);
// Writes a both-endian 32-bit number at offset.
void putBothEndian32(QByteArray& bytes, qint64 offset, quint32 value);

} // namespace IsoFixture
