#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT turned into a Qt signal on the thread that made this object: the
// handler only writes the signal's number to a socket pair, and a socket notifier reads it in
// the event loop, where any Qt call is allowed. One object at a time; the dispositions found
// at construction come back at destruction.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    static constexpr std::array<int, 3> Handled = {SIGTERM, SIGHUP, SIGINT};

    // Throws std::system_error when the socket pair or a handler cannot be set up.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Emits received() for the signals that arrived since the last call, here and now: for a
    // thread that waited outside its event loop, where the notifier could not tell.
    void deliverPending();

signals:
    void received(int signalNumber);

private:
    static void handle(int signalNumber);

    int m_readDescriptor = -1;
    int m_writeDescriptor = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::array<struct sigaction, Handled.size()> m_previous{};
};
