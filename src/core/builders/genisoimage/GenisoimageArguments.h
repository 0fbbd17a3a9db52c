#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct BuildRequest;

// genisoimage's arguments: Joliet with long names in the request's charset, full-length ISO
// 9660 names, Rock Ridge, the volume label, the image file to write and the folder (with one
// '/' appended).
QList<QByteArray> genisoimageArguments(const BuildRequest& request, const QString& imagePath);

// The same options for a count of the image's blocks (-print-size): no image file is named.
QList<QByteArray> genisoimageSizeCountArguments(const BuildRequest& request);
