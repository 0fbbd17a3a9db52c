#include "builders/xorriso/XorrisoLimits.h"

#include <algorithm>
#include <ctime>

// It stores each part of a link's target as a Rock Ridge component, whose length is one byte,
// and refuses a whole target of 1,024 bytes or more: either fails its build.
bool xorrisoStoresLinkTarget(QByteArrayView target)
{
    constexpr qsizetype MaxPart = 255;
    constexpr qsizetype MaxTarget = 1023;
    if (target.size() > MaxTarget)
        return false;
    qsizetype start = 0;
    while (start <= target.size()) {
        qsizetype end = target.indexOf('/', start);
        if (end < 0)
            end = target.size();
        if (end - start > MaxPart)
            return false;
        start = end + 1;
    }
    return true;
}

// It writes the time in UTC and holds it to the years the image can write.
std::optional<StoredYear> xorrisoStoredYear(qint64 modified)
{
    const time_t seconds = time_t(modified);
    struct tm broken;
    if (!::gmtime_r(&seconds, &broken))
        return std::nullopt;
    const int year = broken.tm_year + 1900;
    return StoredYear{year, std::clamp(year, FirstStoredYear, LastStoredYear)};
}
