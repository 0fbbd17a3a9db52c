#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Cuts a byte stream into lines ended by LF or CR. Bytes after the last line break stay
// pending until more data arrives or the stream ends.
class LineSplitter
{
public:
    QList<QByteArray> append(QByteArrayView chunk);
    QByteArray takePending();

    // The lines of a whole text, its unfinished last line included when not empty.
    static QList<QByteArray> split(QByteArrayView text);

private:
    QByteArray m_pending;
};
