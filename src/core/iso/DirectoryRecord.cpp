/*
 * Decodes one ISO 9660 directory record without copying, testing each length before the bytes it
 * covers are used. The data must hold at least one byte, the record's length. A failure may leave
 * some fields already set.
 */
#include "iso/DirectoryRecord.h"

#include "iso/BothEndian.h"
#include "iso/ReadFailure.h"

bool DirectoryRecord::parse(QByteArrayView data, QString* error)
{
    const int length = quint8(data[0]);
    if (length < MinLength)
        return failWith(error, tr("a record is shorter than its fixed part"));
    if (length > data.size())
        return failWith(error, tr("a record runs past the end of its sector"));
    quint32 start = 0;
    if (!BothEndian::read32(data.sliced(2), &start) || !BothEndian::read32(data.sliced(10), &size))
        return failWith(error, tr("a record's location or size disagrees with itself"));
    const quint8 attributeBlocks = quint8(data[1]);
    if (start > 0xFFFFFFFFu - attributeBlocks)
        return failWith(error, tr("a record's location is out of range"));
    // Extended attribute blocks precede the data: a start of 100 with 2 of them gives block 102.
    block = start + attributeBlocks;
    flags = quint8(data[25]);
    const int identifierLength = quint8(data[32]);
    if (identifierLength == 0 || 33 + identifierLength > length)
        return failWith(error, tr("a record's name runs past the record"));
    identifier = data.sliced(33, identifierLength);
    // A name of even length is followed by a padding byte.
    const int systemUseStart = 33 + identifierLength + (identifierLength % 2 == 0 ? 1 : 0);
    // A name of 4 bytes ends at 37 and is padded, so system use starts at 38; a record of 38 bytes
    // has none.
    systemUse = systemUseStart < length ? data.sliced(systemUseStart, length - systemUseStart)
                                        : QByteArrayView();
    return true;
}
