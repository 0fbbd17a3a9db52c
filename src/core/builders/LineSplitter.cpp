/*
 * Cuts output that arrives in arbitrary chunks into lines, carrying an unfinished line over in
 * m_pending from one append() to the next; takePending() fetches what is left at the end.
 */
#include "builders/LineSplitter.h"

#include <utility>

namespace {

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

QList<QByteArray> LineSplitter::append(QByteArrayView chunk)
{
    QList<QByteArray> lines;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (!isLineBreak(chunk[i]))
            continue;
        m_pending.append(chunk.sliced(lineStart, i - lineStart));
        // The exchange also empties m_pending for the next line. CR and LF each end a line, so
        // "ab\r\ncd" gives "ab" and an empty line, and "cd" stays pending.
        lines.append(std::exchange(m_pending, {}));
        lineStart = i + 1;
    }
    m_pending.append(chunk.sliced(lineStart));
    return lines;
}

QByteArray LineSplitter::takePending()
{
    return std::exchange(m_pending, {});
}

QList<QByteArray> LineSplitter::split(QByteArrayView text)
{
    LineSplitter splitter;
    QList<QByteArray> lines = splitter.append(text);
    if (!splitter.m_pending.isEmpty())
        lines.append(splitter.takePending());
    return lines;
}
