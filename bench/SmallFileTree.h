#pragma once

// A generated tree of 200,000 small files in 2,000 folders (20 × 100), shared by the benches
// that measure what a build does per entry. Written with raw calls: through QFile it would take
// minutes. Kept between runs; a tree cut short by an interrupted run is completed.

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SmallFileTree {

constexpr int TopFolders = 20;
constexpr int FoldersPerTop = 100;
constexpr int FilesPerFolder = 100;
constexpr int FileCount = TopFolders * FoldersPerTop * FilesPerFolder;

inline QByteArray defaultRoot()
{
    return QFile::encodeName(QDir::tempPath()) + "/tavrenix-bench-200k";
}

inline void makeFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
        qFatal("cannot create %s", path.constData());
}

// Sizes from 1 byte to 2 KiB, so that each file takes one block of the image; a few names
// carry accents so that the Joliet names are converted.
inline QByteArray filePath(const QByteArray& folder, int index)
{
    if (index % 50 == 7)
        return folder + "/r\xc3\xa9sum\xc3\xa9-" + QByteArray::number(index) + ".txt";
    return folder + "/file-" + QByteArray::number(index) + ".bin";
}

inline qsizetype fileSize(int folderNumber, int index)
{
    return 1 + (folderNumber * 7919 + index * 104729) % 2048;
}

inline bool isComplete(const QByteArray& root)
{
    const int last = TopFolders * FoldersPerTop - 1;
    const QByteArray folder =
        root + "/top-" + QByteArray::number(TopFolders - 1) + "/folder-" + QByteArray::number(last);
    struct stat status;
    return ::stat(filePath(folder, FilesPerFolder - 1).constData(), &status) == 0 &&
           status.st_size == fileSize(last, FilesPerFolder - 1);
}

inline void ensure(const QByteArray& root)
{
    if (isComplete(root))
        return;
    QByteArray contents(2048, Qt::Uninitialized);
    makeFolder(root);
    for (int top = 0; top < TopFolders; ++top) {
        const QByteArray topFolder = root + "/top-" + QByteArray::number(top);
        makeFolder(topFolder);
        for (int f = 0; f < FoldersPerTop; ++f) {
            const int folderNumber = top * FoldersPerTop + f;
            const QByteArray folder = topFolder + "/folder-" + QByteArray::number(folderNumber);
            makeFolder(folder);
            for (int i = 0; i < FilesPerFolder; ++i) {
                const QByteArray path = filePath(folder, i);
                const qsizetype size = fileSize(folderNumber, i);
                contents.fill(char('a' + (folderNumber + i) % 26));
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0 || ::write(fd, contents.constData(), size_t(size)) != size)
                    qFatal("cannot write %s", path.constData());
                ::close(fd);
            }
        }
    }
}

} // namespace SmallFileTree
