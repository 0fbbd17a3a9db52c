#pragma once

// Puts the calling thread at background priority (SCHED_IDLE; nice 19 where that policy is
// refused), so that every other thread of the machine, the window's above all, gets a core
// first: a waking normal thread takes the core from it at once, and the program's share of a
// busy machine goes to its window before its workers.
//
// For threads that only do background work: an unprivileged thread can never come back to
// normal priority. The process's main thread, the window's, is left as it is, should a call
// be made there by mistake.
void runAtBackgroundPriority();
