#pragma once

#include <QByteArrayView>

// A symbolic link's target as the builder records it in the image, from its target on disk.
// genisoimage drops one final '/' that follows something else: "a/" is recorded as "a" and
// "a/b/" as "a/b", while "a//", "//" and "/" are recorded whole. The check's notes, the reader's
// tests and the verifier all go by this one rule.
QByteArrayView recordedLinkTarget(QByteArrayView onDisk);
