/*
 * Trims at most one final slash by shortening the view; nothing is copied, so the caller's bytes
 * must outlive the result.
 */
#include "support/RecordedLinkTarget.h"

QByteArrayView recordedLinkTarget(QByteArrayView onDisk, FinalLinkSlash rule)
{
    const qsizetype size = onDisk.size();
    if (rule == FinalLinkSlash::Dropped && size >= 2 && onDisk[size - 1] == '/' &&
        onDisk[size - 2] != '/')
        return onDisk.first(size - 1);
    return onDisk;
}
