#pragma once

#include <QVersionNumber>

// A builder's version from its configure-time number, major * 10000 + minor * 100 + patch
// (TAVRENIX_XORRISO_VERSION=10504 for 1.5.4); null for 0, a builder not embedded.
inline QVersionNumber builderVersion(int number)
{
    if (number <= 0)
        return {};
    return QVersionNumber(number / 10000, number / 100 % 100, number % 100);
}
