#pragma once

#include "support/FileDescriptor.h"

#include <QtGlobal>

#include <fcntl.h>
#include <utility>
#include <vector>

class ImageFileList;

// The folders of the file list opened from the root down. The files come folder by folder:
// the folders on the current path are kept open, and a folder swapped for a link is not
// followed.
class FolderChain
{
public:
    // How the verification opens a folder.
    static constexpr int OpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

    FolderChain(int root, const ImageFileList& files) : m_root(root), m_files(files) {}

    // The folder's descriptor; -1 with the folder that could not be opened and why otherwise.
    int open(quint32 folder, quint32* failed, int* error);

private:
    int m_root;
    const ImageFileList& m_files;
    std::vector<std::pair<quint32, FileDescriptor>> m_open;
    std::vector<quint32> m_wanted;
};
