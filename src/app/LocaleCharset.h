#pragma once

#include <QByteArray>
#include <QStringList>

// The codeset of the user's locale, as the C library names it ("UTF-8", "ISO-8859-15",
// "ANSI_X3.4-1968"...): the one the environment names even where Qt switched the process to
// UTF-8.
QByteArray localeCodeset();

// The index of the charset item that names the given codeset, or 0 when none does. Items and
// codesets are compared without case, blanks, dashes or underscores, so "ISO-8859-15" finds
// "iso8859-15 ".
int charsetItemForCodeset(const QStringList& items, const QByteArray& codeset);
