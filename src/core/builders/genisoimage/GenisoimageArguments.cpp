/*
 * Builds genisoimage's argument lists for writing an image and for only counting its blocks.
 */
#include "builders/genisoimage/GenisoimageArguments.h"

#include "request/BuildRequest.h"

#include <QFile>

namespace {

// Shared by both lists, so that the count is made with the options the image is built with; an
// option added to one list alone could make the two sizes differ. Each value must directly follow
// its option, as the label does "-V".
QList<QByteArray> imageOptions(const BuildRequest& request)
{
    return {
        "-J", "-joliet-long", "-jcharset", request.charset.encodedName(),
        "-l", "-r",           "-V",        request.label,
    };
}

} // namespace

QList<QByteArray> genisoimageArguments(const BuildRequest& request, const QString& imagePath)
{
    return imageOptions(request) + QList<QByteArray>{
                                       "-o",
                                       QFile::encodeName(imagePath),
                                       QFile::encodeName(request.folder) + '/',
                                   };
}

QList<QByteArray> genisoimageSizeCountArguments(const BuildRequest& request)
{
    return QList<QByteArray>{"-print-size"} + imageOptions(request) +
           QList<QByteArray>{QFile::encodeName(request.folder) + '/'};
}
