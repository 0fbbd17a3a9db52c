/*
 * Sets the flag before emitting, so connected slots find hasEnded() true.
 */
#include "job/JobRun.h"

void JobRun::end()
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended(this);
}
