#pragma once

#include "request/BuilderKind.h"
#include "request/Charset.h"
#include "support/IconvConverter.h"

#include <QByteArrayView>
#include <QString>

#include <array>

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

// Converts local names (raw bytes) to their Joliet form for one charset, as one builder writes
// them. genisoimage (-jcharset) decodes the charsets it has its own tables for (lower-case
// iso8859-1..9, 14, 15, cp437..cp1251, koi8-r, koi8-u: names are case-sensitive) with those
// tables, and any other name through the C library's iconv; xorriso (-input-charset) decodes
// every charset through iconv. Neither flushes the decoder. They differ in what they replace
// and how they cut (see finishForXorriso in JolietName.cpp). Not thread-safe: keep one per
// thread.
class JolietNameConverter
{
public:
    explicit JolietNameConverter(const Charset& charset, BuilderKind builder = DefaultBuilder);

    const Charset& charset() const { return m_charset; }
    BuilderKind builder() const { return m_builderKind; }
    // Whether the builder can decode the charset at all: genisoimage refuses to start
    // otherwise, xorriso silently reads the names in the locale's charset.
    bool isKnown() const { return m_mode != Mode::Unknown; }
    // Whether the builder decodes it with its own table rather than iconv.
    bool usesBuilderTable() const { return m_mode == Mode::Table; }

    // isFolder: xorriso cuts a folder's name at 103 units, dot or not.
    JolietName convert(QByteArrayView localName, bool isFolder = false);
    // The Joliet volume name for the label bytes the builder receives.
    JolietName convertLabel(QByteArrayView encodedLabel);

private:
    enum class Mode
    {
        Unknown,
        Table,
        Iconv
    };

    JolietName decode(QByteArrayView localName);
    void convertWithTable(QByteArrayView localName, JolietName& result) const;
    void convertWithIconv(QByteArrayView localName, JolietName& result);
    bool asciiConvertsUnchanged();

    Charset m_charset;
    BuilderKind m_builderKind = DefaultBuilder;
    Mode m_mode = Mode::Unknown;
    std::array<char16_t, 256> m_table{}; // Table mode: each byte's character, 0 for none
    IconvConverter m_iconv;              // Iconv mode: the decoder
    bool m_plainAscii = false;           // Iconv mode: printable ASCII comes out unchanged
    QByteArray m_output;
};

// The Joliet name the builder writes for a local name read in the charset.
QString jolietName(QByteArrayView localName, const Charset& charset,
                   BuilderKind builder = DefaultBuilder, bool isFolder = false);

// The Joliet volume name for the label bytes the builder receives (already in the charset).
JolietName jolietVolumeLabel(QByteArrayView encodedLabel, const Charset& charset,
                             BuilderKind builder = DefaultBuilder);
