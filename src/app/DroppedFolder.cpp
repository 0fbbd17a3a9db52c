/*
 * Reduces a drag to one folder path, with an empty string for each refusal, null data included.
 */
#include "app/DroppedFolder.h"

#include "app/FileChooser.h"

#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

QString droppedFolder(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString folder = FileChooser::folderFormOf(urls.first().toLocalFile());
    // isDir() follows links, so a link to a folder passes.
    return QFileInfo(folder).isDir() ? folder : QString();
}
