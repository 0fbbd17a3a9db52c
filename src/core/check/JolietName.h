#pragma once

#include "builders/JolietName.h"
#include "request/BuilderKind.h"
#include "request/Charset.h"
#include "support/IconvConverter.h"

#include <QByteArrayView>
#include <QString>

#include <array>

class ImageBuilder;

// Converts local names (raw bytes) to their Joliet form for one charset, as one builder writes
// them. genisoimage (-jcharset) decodes the charsets it has its own tables for (lower-case
// iso8859-1..9, 14, 15, cp437..cp1251, koi8-r, koi8-u: names are case-sensitive) with those
// tables, and any other name through the C library's iconv; xorriso (-input-charset) decodes
// every charset through iconv. Neither flushes the decoder. They differ in what they replace
// and how they cut (each in its folder). Not thread-safe: keep one per thread.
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
    const ImageBuilder& m_builder;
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
