/*
 * Answers the builder interface by forwarding to shared free functions, with no state kept between
 * calls.
 */
#include "builder/GenisoimageBuilder.h"

#include "builder/BuilderArguments.h"

QList<QByteArray> GenisoimageBuilder::arguments(const BuildRequest& request,
                                                const QString& imagePath,
                                                const QList<QByteArray>&) const
{
    // It leaves out what it cannot read by itself, and says so.
    return builderArguments(request, imagePath);
}

// The left-out entries are ignored here as in arguments(), so the count and the build work from
// the same request.
QList<QByteArray> GenisoimageBuilder::sizeCountArguments(const BuildRequest& request,
                                                         const QList<QByteArray>&) const
{
    return builderSizeCountArguments(request);
}

// The result is optional: a caller must be ready for output that gives no count.
std::optional<qint64> GenisoimageBuilder::printedBlocks(const QByteArray& output) const
{
    return printedImageBlocks(output);
}

BuilderLine GenisoimageBuilder::classifyLine(const QByteArray& line,
                                             const QByteArray& folderPrefix) const
{
    return classifyBuilderLine(line, folderPrefix);
}
