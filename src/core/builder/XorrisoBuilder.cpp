#include "builder/XorrisoBuilder.h"

#include "request/BuildRequest.h"

#include <QFile>

namespace {

// A disk path as a pattern of -m that matches only itself: xorriso reads it as a shell
// pattern, in which a backslash takes the next character as it is.
QByteArray literalPattern(const QByteArray& path)
{
    QByteArray pattern;
    pattern.reserve(path.size());
    for (const char c : path) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
            pattern.append('\\');
        pattern.append(c);
    }
    return pattern;
}

QList<QByteArray> commonArguments(const BuildRequest& request, const QList<QByteArray>& leftOut)
{
    QByteArray folder = QFile::encodeName(request.folder);
    while (folder.endsWith('/'))
        folder.chop(1);
    QList<QByteArray> arguments{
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
        "-V",
        request.label,
    };
    for (const QByteArray& entry : leftOut) {
        arguments.append("-m");
        arguments.append(literalPattern(folder + '/' + entry));
    }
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
    return commonArguments(request, leftOut) +
           QList<QByteArray>{"-print-size", folderArgument(request)};
}

std::optional<qint64> XorrisoBuilder::printedBlocks(const QByteArray& output) const
{
    return printedXorrisoBlocks(output);
}

BuilderLine XorrisoBuilder::classifyLine(const QByteArray& line, const QByteArray&) const
{
    return classifyXorrisoLine(line);
}
