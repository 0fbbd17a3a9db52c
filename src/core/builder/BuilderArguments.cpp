#include "BuilderArguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Resolves links in the longest leading part of the path that exists and keeps the rest as
// written, so that a directory still to be made below a link is placed where it will land.
QString canonicalPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const QFileInfo info(existing);
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
        existing = info.absolutePath();
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    const QString base = resolved.isEmpty() ? existing : resolved;
    if (rest.isEmpty())
        return base;
    return QDir::cleanPath(base + QLatin1Char('/') + rest);
}

} // namespace

QString charsetName(const QString& charsetItem)
{
    qsizetype end = charsetItem.size();
    while (end > 0 && charsetItem.at(end - 1) == QLatin1Char(' '))
        --end;
    return charsetItem.left(end);
}

QList<QByteArray> builderArguments(const QString& charsetItem, const QByteArray& encodedLabel,
                                   const QString& outputPath, const QString& folderPath)
{
    return {
        "-J",
        "-joliet-long",
        "-jcharset",
        charsetName(charsetItem).toUtf8(),
        "-l",
        "-r",
        "-V",
        encodedLabel,
        "-o",
        QFile::encodeName(outputPath),
        QFile::encodeName(folderPath) + '/',
    };
}

QString outputDirectory(const QString& outputPath)
{
    return QFileInfo(outputPath).absolutePath();
}

bool isInsideFolder(const QString& folderPath, const QString& directoryPath)
{
    if (folderPath.isEmpty() || directoryPath.isEmpty())
        return false;
    const QString folder = canonicalPath(folderPath);
    const QString directory = canonicalPath(directoryPath);
    if (folder == QStringLiteral("/"))
        return true;
    return directory == folder || directory.startsWith(folder + QLatin1Char('/'));
}
