/*
 * Feeds each folder of one walk to a checker as it is listed, then asks it for a report that also
 * weighs the label and the free space where the image will go.
 */
#include "check/PrebuildCheck.h"

#include "request/BuildRequest.h"
#include "walk/FolderWalker.h"

#include <QFile>

#include <sys/statvfs.h>

PrebuildCheck checkFolderBeforeBuild(const BuildRequest& request,
                                     const QList<BuilderKind>& builders,
                                     const std::atomic<bool>* stop)
{
    QByteArray folderPath = QFile::encodeName(request.folder);
    // "/data//" becomes "/data", and "/" becomes empty; the walk below still gets the folder as
    // given.
    while (folderPath.endsWith('/'))
        folderPath.chop(1);
    FolderCheck check(request.charset, builders, folderPath);
    FolderWalker::Options options;
    options.stop = stop;
    options.checkReadability = true;
    options.visitor = [&check](WalkedFolder&& listed) {
        check.addFolder(listed);
    };
    FolderWalker walker(options);
    walker.totalSize(QFile::encodeName(request.folder));

    PrebuildCheck result;
    result.stopped = walker.stats().stopped;
    // After a stop the report stays default, as the checker saw only part of the tree.
    if (!result.stopped)
        result.report = check.report(request.labelText, request.label,
                                     freeBytesAt(outputDirectory(request.image)));
    return result;
}

qint64 freeBytesAt(const QString& directory)
{
    struct statvfs fileSystem;
    if (::statvfs(QFile::encodeName(directory).constData(), &fileSystem) != 0)
        return -1;
    // f_bavail counts in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
    return qint64(fileSystem.f_bavail) * qint64(fileSystem.f_frsize);
}
