#include "ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

void runAtBackgroundPriority()
{
    if (::gettid() == ::getpid())
        return;
    // On Linux both calls act on the calling thread alone. Not SCHED_IDLE (QThread's
    // IdlePriority): beside CPU-bound work in the same session it starved a build's check
    // and verification for minutes; nice 19 keeps a small share. The batch policy never takes
    // a core from a waking thread.
    const sched_param parameters{};
    ::sched_setscheduler(0, SCHED_BATCH, &parameters);
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
}
