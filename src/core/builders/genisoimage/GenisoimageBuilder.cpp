#include "builders/genisoimage/GenisoimageBuilder.h"

#include "builders/genisoimage/GenisoimageArguments.h"
#include "builders/genisoimage/GenisoimageOutput.h"

QList<QByteArray> GenisoimageBuilder::arguments(const BuildRequest& request,
                                                const QString& imagePath,
                                                const QList<QByteArray>&) const
{
    // It leaves out what it cannot read by itself, and says so.
    return genisoimageArguments(request, imagePath);
}

QList<QByteArray> GenisoimageBuilder::sizeCountArguments(const BuildRequest& request,
                                                         const QList<QByteArray>&) const
{
    return genisoimageSizeCountArguments(request);
}

std::optional<qint64> GenisoimageBuilder::printedBlocks(const QByteArray& output) const
{
    return printedGenisoimageBlocks(output);
}

BuilderLine GenisoimageBuilder::classifyLine(const QByteArray& line,
                                             const QByteArray& folderPrefix) const
{
    return classifyGenisoimageLine(line, folderPrefix);
}
