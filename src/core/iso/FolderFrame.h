#pragma once

#include "iso/ImageFileList.h"
#include "iso/IsoImageReader.h"
#include "support/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// A folder of the verification whose subfolders wait to be compared; only the folders on the
// current path are held.
struct FolderFrame
{
    struct Subfolder
    {
        quint32 nameOffset = 0;
        quint16 nameLength = 0;
        bool hasJoliet = false;
        IsoImageReader::Directory primary;
        IsoImageReader::Directory joliet;
    };

    FileDescriptor fd;
    quint32 folder = ImageFileList::Root;
    QByteArray path;
    QByteArray names;
    std::vector<Subfolder> subfolders;
    size_t next = 0;

    QByteArrayView name(const Subfolder& subfolder) const
    {
        return QByteArrayView(names).sliced(subfolder.nameOffset, subfolder.nameLength);
    }
};
