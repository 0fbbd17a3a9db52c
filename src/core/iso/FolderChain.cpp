/*
 * Opens a folder one path step at a time from the root descriptor, reusing the open folders that
 * the new path shares with the last one. The descriptors returned stay owned by the chain.
 */
#include "iso/FolderChain.h"

#include "iso/ImageFileList.h"

#include <algorithm>
#include <cerrno>

int FolderChain::open(quint32 folder, quint32* failed, int* error)
{
    if (folder == ImageFileList::Root)
        return m_root;
    if (!m_open.empty() && m_open.back().first == folder)
        return m_open.back().second.get();
    m_wanted.clear();
    for (quint32 f = folder; f != ImageFileList::Root; f = m_files.parentOf(f))
        m_wanted.push_back(f);
    std::reverse(m_wanted.begin(), m_wanted.end());
    size_t kept = 0;
    while (kept < m_open.size() && kept < m_wanted.size() && m_open[kept].first == m_wanted[kept])
        ++kept;
    // After a/b/c, a request for a/b/d keeps two folders and opens only d.
    m_open.resize(kept);
    for (size_t i = kept; i < m_wanted.size(); ++i) {
        const int parent = i == 0 ? m_root : m_open.back().second.get();
        FileDescriptor fd(::openat(parent,
                                   m_files.folderName(m_wanted[i]).toByteArray().constData(),
                                   OpenFlags | O_NOFOLLOW));
        if (!fd) {
            *failed = m_wanted[i];
            *error = errno;
            // The folders opened so far stay in the chain, a valid start for the next call.
            return -1;
        }
        m_open.emplace_back(m_wanted[i], std::move(fd));
    }
    return m_open.back().second.get();
}
