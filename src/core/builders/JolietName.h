#pragma once

#include <QString>
#include <QtGlobal>

// Longest Joliet name the builders write with -joliet-long, and the Joliet volume name, in
// UTF-16 units; longer ones are cut. xorriso keeps one more for a file name's dot.
inline constexpr qsizetype MaxJolietNameUnits = 103;
inline constexpr qsizetype MaxJolietLabelUnits = 16;

// The Joliet form of one local name, as the builder writes it, and what happened on the way.
struct JolietName
{
    QString name;
    // The bytes are a complete, valid sequence in the charset. When they are not, the builder
    // aborts (or, for a sequence cut short at the end, drops it); name holds what precedes.
    bool valid = true;
    // A character beyond U+FFFF (an emoji), which genisoimage cannot write: it ends the name
    // before it, or aborts. (xorriso writes it as one '_', counted in replaced.)
    bool beyondBmp = false;
    // Characters written as '_': control characters, * / : ; ? \ and, for genisoimage's own
    // 8-bit tables, bytes those tables leave unassigned.
    qsizetype replaced = 0;
    // Longer than the limit: cut.
    bool cut = false;
    // The charset's decoder holds back the last character to combine it with a next one that
    // never comes (CP1255, CP1258): the builder loses it.
    bool lostLast = false;

    bool changed() const { return replaced > 0 || cut || lostLast; }
};

// What the builders write as '_' in a Joliet name: control characters and * / : ; ? \.
bool isReplacedInJoliet(char16_t c);
// Writes each character past U+FFFF (a surrogate pair) as one '_'.
void replacePairs(JolietName& result);
void cutTo(JolietName& result, qsizetype units);
