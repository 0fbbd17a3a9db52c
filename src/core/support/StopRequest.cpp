/*
 * The exchange lets only the first of several calls emit requested().
 */
#include "support/StopRequest.h"

void StopRequest::request()
{
    if (!m_flag.exchange(true, std::memory_order_acq_rel))
        emit requested();
}
