#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The whole-number percentage of one builder line such as " 42.17% done, estimate finish ...",
// or nothing when the line is not in that form.
std::optional<int> parsePercent(QByteArrayView line);

// The last percentage among the lines, if any of them holds one.
std::optional<int> lastPercent(const QList<QByteArray>& lines);

// Cuts a byte stream into lines ended by LF or CR. Bytes after the last line break stay
// pending until more data arrives or the stream ends.
class LineSplitter
{
public:
    QList<QByteArray> append(QByteArrayView chunk);
    QByteArray takePending();

private:
    QByteArray m_pending;
};
