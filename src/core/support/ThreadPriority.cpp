#include "ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

void runAtBackgroundPriority()
{
    if (::gettid() == ::getpid())
        return;
    // On Linux both calls act on the calling thread alone. QThread::IdlePriority sets the same
    // policy, but only through a QThread object, which a std::thread would have to adopt.
    const sched_param parameters{};
    if (::sched_setscheduler(0, SCHED_IDLE, &parameters) == 0)
        return;
    // A sandbox may forbid the policy; the lowest weight is the next best thing.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
}
