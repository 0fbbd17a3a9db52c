#pragma once

#include "support/FileDescriptor.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

// A file that another process is writing from its start to its end, never seeking back: waits
// for its bytes to arrive. A wait looks at the file's size and sleeps in between, a little longer
// each time up to a few milliseconds; it ends once the file holds what is asked, once the
// writer is done (the file is then final), or on stop.
class GrowingFile
{
public:
    // What becomes of the pages the writer wrote. Kept: the kernel's own business. Flushed:
    // their writeback is started as they come, and once written back, those the reader has
    // passed leave the page cache; for the one reader that decides on the image.
    enum class Pages
    {
        Kept,
        Flushed,
    };

    // complete is set once the writer has finished; stop may be null.
    GrowingFile(QString path, const std::atomic<bool>& complete, const std::atomic<bool>* stop,
                Pages pages = Pages::Kept);

    // Waits until the file exists and opens it; false when stopped, or when the writer is done
    // and there is still no file.
    bool waitForFile();
    // Waits until the file holds end bytes and returns its size then; the size is smaller than
    // end only when stopped or when the file is final and shorter. With a larger batchEnd, a
    // wait that had to sleep goes on a few milliseconds more for the file to hold that much: the
    // waiting side then wakes once for a batch of work rather than for every few bytes.
    // A wait that finds end there at once returns, unless alwaysBatch.
    qint64 waitForSize(qint64 end, qint64 batchEnd = 0, bool alwaysBatch = false);
    // Waits until the writer is done: the file's final size, or -1 when stopped.
    qint64 waitForFinalSize();

    // The file's size now; safe to call from any thread once the file is open.
    qint64 currentSize() const;
    // The size last seen by a wait, which may be behind the file's.
    qint64 knownSize() const { return m_size; }
    // A wait ended early: stopped, or the file ended short of what was asked.
    bool interrupted() const { return m_stopped || m_endedShort; }
    bool stopped() const { return m_stopped; }
    bool endedShort() const { return m_endedShort; }

private:
    bool stopRequested();
    // Starts writing to the disk what the writer has written since last time, so that the
    // flush before the image takes its place has little left to wait for.
    void startWriteback();
    // Drops from the page cache what the reader has passed and the disk holds already.
    void dropPassed(qint64 readerEnd);
    bool writerDone() const { return m_complete.load(std::memory_order_acquire); }

    QString m_path;
    const std::atomic<bool>& m_complete;
    const std::atomic<bool>* m_stop;
    Pages m_pages;
    FileDescriptor m_fd;
    qint64 m_size = 0;
    qint64 m_writebackStart = 0;
    qint64 m_droppedEnd = 0;
    bool m_stopped = false;
    bool m_endedShort = false;
};
