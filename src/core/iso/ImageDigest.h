#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// The SHA-256 of an image that a builder is writing now, read right behind it (the pages it
// just wrote, still in the page cache) on the calling thread, so that the digest is ready about
// when the image is. complete is set once the writer is done. Returns 64 lower-case hex digits,
// or nothing when stopped. Throws BuildError when the image cannot be read.
QByteArray sha256OfGrowingImage(const QString& imagePath, const std::atomic<bool>& complete,
                                const std::atomic<bool>* stop);
