#pragma once

#include "iso/IsoImageReader.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class GrowingFile;

// The image bytes last read, so that small files stored side by side cost one read together.
class ImageWindow
{
public:
    // The most bytes read at once, and asked for at once.
    static constexpr qint64 ChunkSize = qint64(1) << 20;

    // growing: the image being written, or null.
    ImageWindow(const IsoImageReader& reader, GrowingFile* growing);

    // length is at most ChunkSize. The files are read in the order of their data: reading
    // ahead serves the next ones.
    const char* bytes(qint64 offset, qint64 length, QString* error);

private:
    const IsoImageReader& m_reader;
    GrowingFile* m_growing;
    std::unique_ptr<char[]> m_data;
    qint64 m_start = -1;
    qint64 m_size = 0;
};
