#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The codeset of the user's locale, as the C library names it ("UTF-8", "ISO-8859-15",
// "ANSI_X3.4-1968"...): the one the environment names even where Qt switched the process to
// UTF-8, or the one the locale's name asks for when that locale is not installed (see
// effectiveCodeset).
QByteArray localeCodeset();

// The codeset a locale name asks for: "UTF-8" for "fr_FR.UTF-8" or "de_DE.UTF-8@euro"; empty
// when the name asks for none ("C", "fr_FR").
QByteArray codesetOfLocaleName(const QByteArray& localeName);

// The codeset to read file names in: the C library's, unless the library fell back to the C
// locale's ASCII because the locale the user named is not installed; then the codeset that
// name asks for, in which the user's file names are written. An installed locale that the
// program does not run in changes nothing.
QByteArray effectiveCodeset(const QByteArray& libraryCodeset, const QByteArray& localeName,
                            bool localeInstalled);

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
