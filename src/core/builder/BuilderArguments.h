#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The builder's arguments: Joliet with long names in the given charset, full-length ISO 9660
// names, Rock Ridge, the volume label, the image file and the folder (with one '/' appended).
// The charset list item may end in blanks; they are not part of the name.
QList<QByteArray> builderArguments(const QString& charsetItem, const QByteArray& encodedLabel,
                                   const QString& outputPath, const QString& folderPath);

// The charset name of a list item, without its trailing blanks.
QString charsetName(const QString& charsetItem);

// The directory the image file goes into, as an absolute path.
QString outputDirectory(const QString& outputPath);

// Whether the directory is the folder or lies below it. Both are compared as canonical paths
// (symbolic links resolved, also for the part of a path that exists), component by component.
bool isInsideFolder(const QString& folderPath, const QString& directoryPath);
