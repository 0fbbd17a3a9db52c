#pragma once

#include "builders/JolietName.h"
#include "request/Charset.h"

#include <array>
#include <optional>

// Whether genisoimage has a table of its own for the charset's exact name; it decodes any
// other through iconv.
bool genisoimageHasCharsetTable(const Charset& charset);
// That table (a byte's character, 0 for none), or nothing when this system cannot make it.
std::optional<std::array<char16_t, 256>> genisoimageCharsetTable(const Charset& charset);
// Cuts at the limit and writes '_' for what it replaces, counting both.
void finishGenisoimageJolietName(JolietName& result, qsizetype maxUnits);
