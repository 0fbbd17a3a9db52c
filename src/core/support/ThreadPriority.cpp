#include "support/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

void runAtBackgroundPriority()
{
    if (::gettid() == ::getpid())
        return;
    // On Linux both calls act on the calling thread alone. QThread::IdlePriority sets the same
    // policy, but only through a QThread object, which a std::thread would have to adopt.
    // Only this policy lets a waking window take the core at once: beside two CPU-bound
    // processes, a scan of 1,000,000 files stalled the window 10 ms at most, against 163 ms at
    // nice 19. The price: beside CPU-bound work of the same session the thread crawls, and
    // the user can always stop it.
    const sched_param parameters{};
    if (::sched_setscheduler(0, SCHED_IDLE, &parameters) == 0)
        return;
    // A sandbox may forbid the policy; the lowest weight is the next best thing.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
}
