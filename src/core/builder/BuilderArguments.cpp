/*
 * Lays out a build request as the builder's argument list.
 */
#include "builder/BuilderArguments.h"

#include "request/BuildRequest.h"

#include <QFile>

QList<QByteArray> builderArguments(const BuildRequest& request, const QString& imagePath)
{
    // -jcharset, -V and -o each take the item after them as their value; folder "/" becomes "//".
    return {
        "-J",
        "-joliet-long",
        "-jcharset",
        request.charset.encodedName(),
        "-l",
        "-r",
        "-V",
        request.label,
        "-o",
        QFile::encodeName(imagePath),
        QFile::encodeName(request.folder) + '/',
    };
}
