#pragma once

#include <QString>

// The readers of an image's structures return false and give the reason through error, so that
// nothing is built on the way when all is well: this is the one-line form of doing both.
inline bool failWith(QString* error, const QString& reason)
{
    *error = reason;
    return false;
}
