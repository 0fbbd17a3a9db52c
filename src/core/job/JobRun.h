#pragma once

#include <QObject>

// One part of a build job that runs on its own, beside or after the others, and ends with a
// result of its own that the job combines with theirs (as a composite job tracks its sub-jobs):
// the builder's size count, the builder, the verification. start() returns at once; ended()
// comes once, from the event loop, however the run ends; stop() asks it to end soon, ended()
// following. abandon() ends it on the spot, blocking until nothing of it runs, and no ended()
// comes after it: for a job that ends without waiting for it.
class JobRun : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void abandon() = 0;
    bool hasEnded() const { return m_ended; }

signals:
    void ended(JobRun* run);

protected:
    // The run's own end, once: later calls change nothing.
    void end();

private:
    bool m_ended = false;
};
