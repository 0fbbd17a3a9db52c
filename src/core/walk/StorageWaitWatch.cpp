#include "walk/StorageWaitWatch.h"

#include "support/FileDescriptor.h"

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

StorageWaitWatch::StorageWaitWatch(StateReader readState) : m_readState(std::move(readState))
{}

bool StorageWaitWatch::sample(std::span<const Worker> workers)
{
    bool asleep = false;
    for (const Worker& worker : workers) {
        const pid_t thread = worker.thread();
        const quint64 calls = worker.calls();
        // Between calls it cannot be waiting on storage: no need to ask the kernel.
        if (thread == 0 || calls % 2 == 0)
            continue;
        // D: an uninterruptible wait, as for a disk read or a network file system's answer; S:
        // an interruptible one, as a user-space file system's. With the count unchanged, the
        // thread was in that same call all along.
        const char state = m_readState(thread);
        if ((state == 'D' || state == 'S') && worker.calls() == calls) {
            asleep = true;
            break;
        }
    }
    m_roundsInARow = asleep ? m_roundsInARow + 1 : 0;
    return m_roundsInARow >= RoundsInARow;
}

char StorageWaitWatch::stateOfStatLine(QByteArrayView line)
{
    // "pid (name) state ...": the name may hold blanks and parentheses, so the state follows
    // the last ')'.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || line.indexOf('(') < 0 || nameEnd + 2 >= line.size() ||
        line[nameEnd + 1] != ' ')
        return 0;
    const char state = line[nameEnd + 2];
    return state >= 'A' && state <= 'Z' ? state : 0;
}

char StorageWaitWatch::readThreadState(pid_t thread)
{
    const QByteArray path = "/proc/self/task/" + QByteArray::number(thread) + "/stat";
    const FileDescriptor stat(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!stat)
        return 0;
    // The state comes early in the line: the name before it is at most 15 bytes.
    char buffer[160];
    const ssize_t length = ::read(stat.get(), buffer, sizeof buffer);
    return length > 0 ? stateOfStatLine(QByteArrayView(buffer, length)) : 0;
}
