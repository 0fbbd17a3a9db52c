#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <limits>

// Counts and numbers in the program's texts.

// Qt chooses a plural form by an int; a larger count takes the largest int's form, a plural
// in every language.
inline int formCount(qint64 count)
{
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

// A number as the language of the texts writes it: the default locale's.
inline QString number(qint64 value)
{
    return QLocale().toString(value);
}
