/*
 * Copies strerror's text into a QString, since a later strerror call may overwrite it.
 */
#include "support/SystemError.h"

#include <cstring>

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
