/*
 * Judges whether the output folder lacks the room for the rest of a partly written image, and
 * returns the sizes behind that verdict.
 */
#include "job/OutputRoom.h"

#include "check/PrebuildCheck.h"
#include "iso/IsoImageReader.h"
#include "request/BuildRequest.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The size the image's primary volume descriptor records; 0 when it cannot be read.
qint64 recordedImageSize(const QString& path)
{
    IsoImageReader reader;
    return reader.open(path) ? reader.volume().recordedSize : 0;
}

} // namespace

std::optional<BuildFailure> outputFullFailure(const QString& stagedImage, const QString& image,
                                              qint64 estimatedBytes)
{
    const QFileInfo staged(stagedImage);
    const qint64 written = staged.exists() ? staged.size() : 0;
    const qint64 recorded = recordedImageSize(stagedImage);
    // The estimate serves only when the staged image yields no recorded size.
    const qint64 expected = recorded > 0 ? recorded : estimatedBytes;
    const qint64 free = freeBytesAt(outputDirectory(image));
    // Only the remainder must fit: with 700 expected and 300 written, 400 free gives no failure,
    // 399 does.
    if (expected <= written || free < 0 || free >= expected - written)
        return std::nullopt;
    BuildFailure failure;
    failure.kind = BuildFailure::Kind::OutputFull;
    failure.imageBytes = written;
    failure.expectedBytes = expected;
    failure.freeBytes = free;
    return failure;
}
