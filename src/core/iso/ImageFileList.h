#pragma once

#include "iso/IsoImageReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// The regular files whose bytes are to be compared, gathered while the folders are compared,
// then put in the order of their data in the image. The builder writes the data in that order:
// comparing in it follows the writer and reads each file of the folder just after the builder
// read it. About 20 bytes a file and 12 a folder besides the names, so that a million files
// take a few tens of MiB.
class ImageFileList
{
public:
    enum Flag : quint8
    {
        Joliet = 0x01,         // compared for the Joliet tree, whose data lies elsewhere
        SeveralExtents = 0x02, // its extents are kept apart
    };

    struct File
    {
        quint32 block = 0;      // of the first extent
        quint32 size = 0;       // of the first extent; with several, the index of their run
        quint32 folder = 0;     // in this list
        quint32 nameOffset = 0; // raw local name
        quint16 nameLength = 0;
        quint8 flags = 0;
    };

    static constexpr quint32 Root = 0;

    ImageFileList();

    // A folder below parent, by its local name; the root is there from the start.
    quint32 addFolder(quint32 parent, QByteArrayView name);
    // False, adding nothing, once the names fill the 4 GiB that offsets of 32 bits reach.
    bool addFile(quint32 folder, QByteArrayView name, const IsoImageReader::Listing& listing,
                 const IsoImageReader::Entry& entry, quint8 flags = 0);
    // Orders the files by where their data starts, those added first first among equals.
    void sortByData();

    qsizetype count() const { return qsizetype(m_files.size()); }
    const File& at(qsizetype index) const { return m_files[size_t(index)]; }
    // The first file, once sorted, whose data starts at or after block.
    qsizetype firstFrom(quint32 block) const;

    QByteArrayView name(const File& file) const;
    qint64 dataSize(const File& file) const;
    qsizetype extentCount(const File& file) const;
    IsoImageReader::Extent extent(const File& file, qsizetype index) const;

    quint32 parentOf(quint32 folder) const { return m_folders[folder].parent; }
    QByteArrayView folderName(quint32 folder) const;
    // Relative paths, '/'-separated raw bytes; the root's is empty.
    QByteArray folderPath(quint32 folder) const;
    QByteArray path(const File& file) const;

private:
    struct Folder
    {
        quint32 parent = 0;
        quint32 nameOffset = 0;
        quint32 nameLength = 0;
    };
    struct Run
    {
        quint32 first = 0;
        quint32 count = 0;
    };

    std::vector<File> m_files;
    std::vector<Folder> m_folders;
    QByteArray m_names;
    QByteArray m_folderNames;
    std::vector<IsoImageReader::Extent> m_extents;
    std::vector<Run> m_runs;
};
