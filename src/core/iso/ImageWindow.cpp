#include "iso/ImageWindow.h"

#include "iso/GrowingFile.h"

#include <algorithm>

ImageWindow::ImageWindow(const IsoImageReader& reader, GrowingFile* growing)
    : m_reader(reader), m_growing(growing),
      m_data(std::make_unique_for_overwrite<char[]>(ChunkSize))
{}

const char* ImageWindow::bytes(qint64 offset, qint64 length, QString* error)
{
    if (offset >= m_start && offset + length <= m_start + m_size)
        return m_data.get() + (offset - m_start);
    qint64 wanted = std::clamp(m_reader.volume().fileSize - offset, length, ChunkSize);
    // Right behind the writer of an image, a few milliseconds bring a batch of files to
    // read at once, rather than one read and one look at the size per file.
    if (m_growing && offset + wanted > m_growing->knownSize()) {
        const qint64 size = m_growing->waitForSize(offset + length, offset + wanted, true);
        wanted = std::clamp(size - offset, length, wanted);
    }
    m_start = -1;
    if (!m_reader.read(offset, m_data.get(), wanted, error))
        return nullptr;
    m_start = offset;
    m_size = wanted;
    return m_data.get();
}
