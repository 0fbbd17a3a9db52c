/*
 * Cuts the builder's output into lines and reads percentages from them. LineSplitter carries an
 * unfinished line from one chunk to the next, so a line split across two reads is still parsed as
 * one.
 */
#include "ProgressParser.h"

#include <utility>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

std::optional<int> parsePercent(QByteArrayView line)
{
    constexpr QByteArrayView percentSuffix = "% done";
    constexpr int maxWholeDigits = 3;

    qsizetype at = 0;
    while (at < line.size() && line[at] == ' ')
        ++at;

    int whole = 0;
    const qsizetype wholeStart = at;
    // Stopping at three digits keeps the number small; a fourth digit then fails the test for the
    // point below.
    while (at < line.size() && isDigit(line[at]) && at - wholeStart < maxWholeDigits)
        whole = whole * 10 + (line[at++] - '0');
    if (at == wholeStart)
        return std::nullopt;

    if (line.size() - at < 3 || line[at] != '.' || !isDigit(line[at + 1]) || !isDigit(line[at + 2]))
        return std::nullopt;
    if (!line.sliced(at + 3).startsWith(percentSuffix))
        return std::nullopt;
    if (whole > 100)
        return std::nullopt;
    // The decimals are required but dropped, not rounded: " 42.97% done" gives 42.
    return whole;
}

std::optional<int> lastPercent(const QList<QByteArray>& lines)
{
    std::optional<int> last;
    for (const QByteArray& line : lines) {
        if (const auto percent = parsePercent(line))
            last = percent;
    }
    return last;
}

QList<QByteArray> LineSplitter::append(QByteArrayView chunk)
{
    QList<QByteArray> lines;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (!isLineBreak(chunk[i]))
            continue;
        m_pending.append(chunk.sliced(lineStart, i - lineStart));
        // Hands over the line and leaves the buffer empty for the next one. A CR LF pair gives an
        // extra empty line.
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
