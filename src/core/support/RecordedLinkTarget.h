#pragma once

#include <QByteArrayView>

// What a builder does with a final '/' of a link's target. genisoimage and xorriso before
// 1.5.8 drop one that follows something else: "a/" is recorded as "a" and "a/b/" as "a/b",
// while "a//", "//" and "/" are recorded whole. xorriso 1.5.8 records every target whole.
enum class FinalLinkSlash
{
    Dropped,
    Kept,
};

// A symbolic link's target as the builder records it in the image, from its target on disk.
// The check's notes, the size count and the verifier all go by the builder's rule.
QByteArrayView recordedLinkTarget(QByteArrayView onDisk, FinalLinkSlash rule);
