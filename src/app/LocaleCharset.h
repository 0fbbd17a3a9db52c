#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The codeset of the user's locale, as the C library names it ("UTF-8", "ISO-8859-15",
// "ANSI_X3.4-1968"...): the one the environment names even where Qt switched the process to
// UTF-8.
QByteArray localeCodeset();

// The index of the charset item that names the given codeset, or 0 when none does. Items and
// codesets are compared without case, blanks, dashes or underscores, so "ISO-8859-15" finds
// "iso8859-15 ".
int charsetItemForCodeset(const QStringList& items, const QByteArray& codeset);

// The charset list's items as the window offers them, in its order (blanks included): a build
// without the window chooses among the same ones.
QStringList offeredCharsetItems();

// The item of offeredCharsetItems() that the name stands for, compared as codesets are; none
// when the list offers no such charset.
std::optional<QString> offeredCharsetItem(const QString& name);

// The item the window's list starts on: the locale's codeset, else the first.
QString localeCharsetItem();
