/*
 * Carries signal numbers from an asynchronous handler to the event loop through a non-blocking
 * socket pair. handle writes one byte to the descriptor held in s_writeDescriptor; the notifier
 * wakes deliverPending, which drains the other end and emits received for each byte. The
 * constructor opens this path before it installs the handlers, and the destructor puts the old
 * handlers back before it closes the sockets, because a signal may come at any moment in between.
 */
#include "support/TerminationSignals.h"

#include <QList>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

// Read by the handler, so it must be lock-free to be async-signal-safe.
std::atomic<int> s_writeDescriptor{-1};
static_assert(std::atomic<int>::is_always_lock_free);

[[noreturn]] void throwSystemError(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (s_writeDescriptor.load() >= 0)
        throw std::logic_error("termination signals are already handled");
    int sockets[2];
    // Non-blocking: a handler must never wait, even with a full socket buffer.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0)
        throwSystemError("socketpair");
    m_readDescriptor = sockets[0];
    m_writeDescriptor = sockets[1];
    s_writeDescriptor.store(m_writeDescriptor);

    m_notifier = new QSocketNotifier(m_readDescriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::deliverPending);

    struct sigaction action
    {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Handled.size(); ++i) {
        if (::sigaction(Handled[i], &action, &m_previous[i]) != 0) {
            // Restoring the earlier handlers may overwrite errno, which throwSystemError reads.
            const int error = errno;
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(Handled[j], &m_previous[j], nullptr);
            errno = error;
            throwSystemError("sigaction");
        }
    }
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < Handled.size(); ++i)
        ::sigaction(Handled[i], &m_previous[i], nullptr);
    s_writeDescriptor.store(-1);
    // Deleted before the close: a notifier must not watch a closed descriptor.
    delete m_notifier;
    ::close(m_readDescriptor);
    ::close(m_writeDescriptor);
}

void TerminationSignals::handle(int signalNumber)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const int descriptor = s_writeDescriptor.load();
    if (descriptor >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
    }
    errno = savedErrno;
}

void TerminationSignals::deliverPending()
{
    // Everything is read before anyone hears of it: a receiver may end the event loop.
    QList<int> arrived;
    unsigned char bytes[16];
    ssize_t count = 0;
    // Ends when the drained socket gives -1 instead of blocking: 20 waiting bytes come as 16, then
    // 4, then -1.
    while ((count = ::read(m_readDescriptor, bytes, sizeof bytes)) > 0)
        arrived.append(QList<int>(bytes, bytes + count));
    for (const int signalNumber : std::as_const(arrived))
        emit received(signalNumber);
}
