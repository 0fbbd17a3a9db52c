/*
 * Gathers files and folders in flat arrays whose entries refer to each other by index and to their
 * names by offset. Files are added while their listing is at hand, sorted once by the block of
 * their data, and then looked up by position or by block.
 */
#include "iso/ImageFileList.h"

#include <algorithm>
#include <limits>

// Index 0 is the root, with an empty name, so the first folder added gets index 1.
ImageFileList::ImageFileList() : m_folders(1)
{}

quint32 ImageFileList::addFolder(quint32 parent, QByteArrayView name)
{
    m_folders.push_back({parent, quint32(m_folderNames.size()), quint32(name.size())});
    m_folderNames.append(name);
    return quint32(m_folders.size() - 1);
}

bool ImageFileList::addFile(quint32 folder, QByteArrayView name,
                            const IsoImageReader::Listing& listing,
                            const IsoImageReader::Entry& entry, quint8 flags)
{
    // Tested before anything is stored, so that a refusal leaves the list as it was.
    if (m_names.size() + name.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    File file{entry.block,          entry.size, folder, quint32(m_names.size()),
              quint16(name.size()), flags};
    if (const qsizetype count = listing.extentCount(entry); count > 1) {
        file.flags |= SeveralExtents;
        // With several extents this field holds the index of the run, not a size: read it through
        // extent() or dataSize().
        file.size = quint32(m_runs.size());
        m_runs.push_back({quint32(m_extents.size()), quint32(count)});
        for (qsizetype i = 0; i < count; ++i)
            m_extents.push_back(listing.extent(entry, i));
    }
    m_names.append(name);
    m_files.push_back(file);
    return true;
}

void ImageFileList::sortByData()
{
    // Names are appended in the order files are added: their offsets break ties stably
    // without the buffer a stable sort would take.
    std::sort(m_files.begin(), m_files.end(), [](const File& a, const File& b) {
        return a.block != b.block ? a.block < b.block : a.nameOffset < b.nameOffset;
    });
}

// A binary search, so sortByData() must have run after the last file was added. It returns count()
// when no file starts that late.
qsizetype ImageFileList::firstFrom(quint32 block) const
{
    return std::lower_bound(m_files.begin(), m_files.end(), block,
                            [](const File& file, quint32 wanted) { return file.block < wanted; }) -
           m_files.begin();
}

QByteArrayView ImageFileList::name(const File& file) const
{
    return QByteArrayView(m_names).sliced(file.nameOffset, file.nameLength);
}

qint64 ImageFileList::dataSize(const File& file) const
{
    qint64 total = 0;
    for (qsizetype i = 0, count = extentCount(file); i < count; ++i)
        total += extent(file, i).size;
    return total;
}

qsizetype ImageFileList::extentCount(const File& file) const
{
    return file.flags & SeveralExtents ? qsizetype(m_runs[file.size].count) : 1;
}

IsoImageReader::Extent ImageFileList::extent(const File& file, qsizetype index) const
{
    if (file.flags & SeveralExtents)
        return m_extents[m_runs[file.size].first + size_t(index)];
    return {file.block, file.size};
}

QByteArrayView ImageFileList::folderName(quint32 folder) const
{
    const Folder& entry = m_folders[folder];
    return QByteArrayView(m_folderNames).sliced(entry.nameOffset, entry.nameLength);
}

QByteArray ImageFileList::folderPath(quint32 folder) const
{
    QByteArray path;
    // Climbs from the folder to the root, putting each name in front: c, then b/c, then a/b/c.
    for (; folder != Root; folder = m_folders[folder].parent)
        path.prepend(path.isEmpty() ? folderName(folder).toByteArray()
                                    : folderName(folder).toByteArray() + '/');
    return path;
}

QByteArray ImageFileList::path(const File& file) const
{
    const QByteArray folder = folderPath(file.folder);
    return folder.isEmpty() ? name(file).toByteArray() : folder + '/' + name(file).toByteArray();
}
