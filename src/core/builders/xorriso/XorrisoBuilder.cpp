#include "builders/xorriso/XorrisoBuilder.h"

#include "request/BuildRequest.h"

#include <QFile>

namespace {

QList<QByteArray> commonArguments(const BuildRequest& request, const QList<QByteArray>& leftOut)
{
    QByteArray folder = QFile::encodeName(request.folder);
    while (folder.endsWith('/'))
        folder.chop(1);
    // -no_rc first: otherwise xorriso runs the commands of the user's ~/.xorrisorc (or of
    // /etc), which may change the image.
    QList<QByteArray> arguments{"-no_rc"};
    // Its own pace costs time: it reports its progress once a second and ends its run only on
    // such a report (up to a second lost, 0.1 s at this pace: ten lines a second at most), and
    // flushes its output every 16 MiB (its writeback is started by the verification instead,
    // and the image is flushed once before it takes its place). The image's bytes are the
    // same either way.
    arguments += QList<QByteArray>{"-pacifier", "interval=0.1", "-stdio_sync", "off"};
    // Given to the native command, the label is its parameter whatever it reads like: the
    // emulation's -V would take "--" as the end of its own arguments. An empty label only -V
    // gives (an empty -volid means xorriso's default one).
    if (!request.label.isEmpty())
        arguments += QList<QByteArray>{"-volid", request.label};
    // The entries left out, named exactly: with patterns off, "*?[" and backslashes stand for
    // themselves; absolute paths never read "--", which ends the list.
    if (!leftOut.isEmpty()) {
        arguments += QList<QByteArray>{"-disk_pattern", "off", "-not_paths"};
        for (const QByteArray& entry : leftOut)
            arguments.append(folder + '/' + entry);
        arguments.append("--");
    }
    arguments += QList<QByteArray>{
        "-as",
        "mkisofs",
        "-J",
        "-joliet-long",
        // genisoimage's -jcharset: xorriso knows only this name for it.
        "-input-charset",
        request.charset.encodedName(),
        "-l",
        "-r",
        // Files of 4 GiB or more in several extents; smaller ones are written as at level 2.
        "-iso-level",
        "3",
        // What -r gives folders already, so the image is the same; but without a change of its
        // own an empty folder leaves nothing to write or count, and xorriso ends well without
        // an image.
        "-dir-mode",
        "0555",
    };
    if (request.label.isEmpty())
        arguments += QList<QByteArray>{"-V", QByteArray()};
    return arguments;
}

QByteArray folderArgument(const BuildRequest& request)
{
    return QFile::encodeName(request.folder) + '/';
}

} // namespace

QList<QByteArray> XorrisoBuilder::arguments(const BuildRequest& request, const QString& imagePath,
                                            const QList<QByteArray>& leftOut) const
{
    return commonArguments(request, leftOut) +
           QList<QByteArray>{"-o", QFile::encodeName(imagePath), folderArgument(request)};
}

QList<QByteArray> XorrisoBuilder::sizeCountArguments(const BuildRequest& request,
                                                     const QList<QByteArray>& leftOut) const
{
    // Started with -no_rc, xorriso no longer counts standard output among its start
    // arguments, and -print-size alone fails on it ("-*dev ... was not a start argument"):
    // the count needs an output named, which it never opens.
    return commonArguments(request, leftOut) +
           QList<QByteArray>{"-o", "/dev/null", "-print-size", folderArgument(request)};
}

std::optional<qint64> XorrisoBuilder::printedBlocks(const QByteArray& output) const
{
    return printedXorrisoBlocks(output);
}

BuilderLine XorrisoBuilder::classifyLine(const QByteArray& line, const QByteArray&) const
{
    return classifyXorrisoLine(line);
}
