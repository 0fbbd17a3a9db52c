/*
 * Small sums and tests for estimating an image's size.
 */
#include "builders/ImageLayout.h"

#include <algorithm>

ImageLayoutShare& ImageLayoutShare::operator+=(const ImageLayoutShare& other)
{
    directoryBlocks += other.directoryBlocks;
    isoPathTableBytes += other.isoPathTableBytes;
    jolietPathTableBytes += other.jolietPathTableBytes;
    return *this;
}

qint64 blocksFor(qint64 bytes)
{
    // Rounds up: 2049 bytes give 4096 / 2048 = 2 blocks, 0 bytes give 0.
    return (bytes + ImageBlockBytes - 1) / ImageBlockBytes;
}

qsizetype jolietRecordBytes(qsizetype units)
{
    // Two bytes a unit; the last byte makes the odd header even: 5 units take 33 + 10 + 1 = 44.
    return RecordHeaderBytes + 2 * units + 1;
}

bool isAscii(QByteArrayView name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
}
