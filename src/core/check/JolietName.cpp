#include "check/JolietName.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

// The charsets the builder decodes with 8-bit tables of its own, under the exact names it
// matches (case included). Its tables are the C library's, except that they leave C1 control
// codes and the bytes the C library does not assign without a character (written as '_'),
// and except for the differences below, measured byte by byte with genisoimage 1.1.11.
const char* const BuilderTableNames[] = {
    "iso8859-1", "iso8859-2", "iso8859-3",  "iso8859-4",  "iso8859-5", "iso8859-6", "iso8859-7",
    "iso8859-8", "iso8859-9", "iso8859-14", "iso8859-15", "cp437",     "cp737",     "cp775",
    "cp850",     "cp852",     "cp855",      "cp857",      "cp860",     "cp861",     "cp862",
    "cp863",     "cp864",     "cp865",      "cp866",      "cp869",     "cp874",     "cp1250",
    "cp1251",    "koi8-r",    "koi8-u",
};

struct TableDifference
{
    const char* table;
    unsigned char byte;
    char16_t character; // 0: none
};

const TableDifference TableDifferences[] = {
    {"iso8859-6", 0x30, 0x0660}, {"iso8859-6", 0x31, 0x0661}, {"iso8859-6", 0x32, 0x0662},
    {"iso8859-6", 0x33, 0x0663}, {"iso8859-6", 0x34, 0x0664}, {"iso8859-6", 0x35, 0x0665},
    {"iso8859-6", 0x36, 0x0666}, {"iso8859-6", 0x37, 0x0667}, {"iso8859-6", 0x38, 0x0668},
    {"iso8859-6", 0x39, 0x0669}, {"iso8859-7", 0xa1, 0x02bd}, {"iso8859-7", 0xa2, 0x02bc},
    {"iso8859-7", 0xa4, 0},      {"iso8859-7", 0xa5, 0},      {"iso8859-7", 0xaa, 0},
    {"iso8859-8", 0xaf, 0x203e}, {"iso8859-8", 0xfd, 0},      {"iso8859-8", 0xfe, 0},
    {"iso8859-14", 0xa4, 0},     {"iso8859-14", 0xa5, 0},     {"cp874", 0x80, 0},
    {"cp1251", 0x88, 0},         {"cp1251", 0xa5, 0},         {"cp1251", 0xb4, 0},
};

bool isReplacedByBuilder(char16_t c)
{
    switch (c) {
    case u'*':
    case u'/':
    case u':':
    case u';':
    case u'?':
    case u'\\':
        return true;
    default:
        return c < 0x20 || c == 0x7f;
    }
}

// One byte decoded on its own by the C library, flushed; 0 when it has no single character.
char16_t decodeByte(const IconvConverter& decoder, unsigned char byte)
{
    const char input = char(byte);
    const std::optional<QByteArray> output = decoder.convert(QByteArrayView(&input, 1));
    if (!output || output->size() != 2)
        return 0;
    return char16_t((uchar(output->at(0)) << 8) | uchar(output->at(1)));
}

// genisoimage: cuts at the limit and writes '_' for what it replaces, counting both.
void finishForGenisoimage(JolietName& result, qsizetype maxUnits)
{
    if (result.name.size() > maxUnits) {
        result.name.truncate(maxUnits);
        result.cut = true;
    }
    for (QChar& c : result.name) {
        if (isReplacedByBuilder(c.unicode())) {
            c = QLatin1Char('_');
            ++result.replaced;
        }
    }
}

// xorriso keeps DEL, which genisoimage replaces.
bool isReplacedByXorriso(char16_t c)
{
    return c != 0x7f && isReplacedByBuilder(c);
}

// Writes each character past U+FFFF (a surrogate pair) as one '_'.
void replacePairs(JolietName& result)
{
    QString& name = result.name;
    qsizetype out = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() &&
            name.at(i + 1).isLowSurrogate()) {
            name[out++] = QLatin1Char('_');
            ++i;
            ++result.replaced;
        } else {
            name[out++] = name.at(i);
        }
    }
    name.truncate(out);
}

void cutTo(JolietName& result, qsizetype units)
{
    if (result.name.size() > units) {
        result.name.truncate(units);
        result.cut = true;
    }
}

// xorriso (-joliet-long), measured name by name: a folder's name, or one without a dot or
// ending in one, is cut at 103 units. A file name with an extension keeps up to 104 units,
// dot included: past that, an extension of up to 3 units stays whole, a longer one is cut to
// what a base under 100 units leaves of 103 (else to 3), and the base fills the rest.
void finishForXorriso(JolietName& result, bool isFolder)
{
    constexpr qsizetype MaxWithExtension = MaxJolietNameUnits + 1;
    constexpr qsizetype ShortExtension = 3;
    constexpr qsizetype LongBase = 100;
    replacePairs(result);
    for (QChar& c : result.name) {
        if (isReplacedByXorriso(c.unicode())) {
            c = QLatin1Char('_');
            ++result.replaced;
        }
    }
    const QString& name = result.name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (isFolder || dot < 0 || dot == name.size() - 1) {
        cutTo(result, MaxJolietNameUnits);
        return;
    }
    if (name.size() <= MaxWithExtension)
        return;
    const qsizetype base = dot;
    const qsizetype extension = name.size() - dot - 1;
    const qsizetype keptExtension = extension <= ShortExtension ? extension
                                    : base < LongBase           ? MaxJolietNameUnits - base
                                                                : ShortExtension;
    result.name = name.first(MaxJolietNameUnits - keptExtension) + QLatin1Char('.') +
                  name.sliced(dot + 1, keptExtension);
    result.cut = true;
}

} // namespace

JolietNameConverter::JolietNameConverter(const Charset& charset, BuilderKind builder)
    : m_charset(charset), m_builderKind(builder)
{
    // genisoimage picks its own table by the exact name it was given.
    const QByteArray name = charset.encodedName();
    for (const char* table : BuilderTableNames) {
        if (builder != BuilderKind::Genisoimage)
            break;
        if (name != table)
            continue;
        const IconvConverter decoder = charset.converterTo("UTF-16BE");
        if (!decoder.isValid())
            return;
        for (int byte = 1; byte < 256; ++byte) {
            const char16_t c = decodeByte(decoder, uchar(byte));
            m_table[byte] = c >= 0x80 && c < 0xa0 ? 0 : c;
        }
        for (const TableDifference& difference : TableDifferences) {
            if (name == difference.table)
                m_table[difference.byte] = difference.character;
        }
        m_mode = Mode::Table;
        return;
    }
    IconvConverter decoder = charset.converterTo("UTF-16BE");
    if (!decoder.isValid())
        return;
    m_iconv = std::move(decoder);
    m_mode = Mode::Iconv;
    m_plainAscii = asciiConvertsUnchanged();
}

bool JolietNameConverter::asciiConvertsUnchanged()
{
    // Each printable character alone and after another: stateful decoders that hold back a
    // character (CP1258) or shift (ISO-2022-JP) show it here.
    for (char c = 0x20; c < 0x7f; ++c) {
        const char pair[] = {'a', c};
        for (const QByteArrayView probe : {QByteArrayView(&c, 1), QByteArrayView(pair, 2)}) {
            JolietName result;
            convertWithIconv(probe, result);
            if (!result.valid || result.lostLast || result.name != QLatin1String(probe))
                return false;
        }
    }
    return true;
}

JolietName JolietNameConverter::decode(QByteArrayView localName)
{
    JolietName result;
    switch (m_mode) {
    case Mode::Unknown:
        result.valid = false;
        break;
    case Mode::Table:
        convertWithTable(localName, result);
        break;
    case Mode::Iconv: {
        bool printableAscii = m_plainAscii;
        for (qsizetype i = 0; printableAscii && i < localName.size(); ++i)
            printableAscii = localName[i] >= 0x20 && localName[i] < 0x7f;
        if (printableAscii)
            result.name = QString::fromLatin1(localName);
        else
            convertWithIconv(localName, result);
        break;
    }
    }
    return result;
}

JolietName JolietNameConverter::convert(QByteArrayView localName, bool isFolder)
{
    JolietName result = decode(localName);
    if (m_mode == Mode::Unknown)
        return result;
    if (m_builderKind == BuilderKind::Xorriso)
        finishForXorriso(result, isFolder);
    else
        finishForGenisoimage(result, MaxJolietNameUnits);
    return result;
}

JolietName JolietNameConverter::convertLabel(QByteArrayView encodedLabel)
{
    JolietName result = decode(encodedLabel);
    if (m_mode == Mode::Unknown)
        return result;
    if (m_builderKind == BuilderKind::Xorriso) {
        // Only a character past U+FFFF changes; '*', ':' and controls stay.
        replacePairs(result);
        cutTo(result, MaxJolietLabelUnits);
    } else {
        finishForGenisoimage(result, MaxJolietLabelUnits);
    }
    return result;
}

void JolietNameConverter::convertWithTable(QByteArrayView localName, JolietName& result) const
{
    // A byte without a character stays U+0000, which finish() replaces like a control code.
    result.name.resize(localName.size());
    QChar* out = result.name.data();
    for (const char byte : localName)
        *out++ = QChar(m_table[uchar(byte)]);
}

void JolietNameConverter::convertWithIconv(QByteArrayView localName, JolietName& result)
{
    // The builder never flushes the decoder: whatever it still holds is lost. Invalid input,
    // or input cut short at the end, keeps what precedes.
    const IconvConverter::Unflushed decoded = m_iconv.convertUnflushed(localName, m_output);
    result.valid = decoded.complete;
    result.lostLast = decoded.heldBack;
    const qsizetype decodedBytes = decoded.size;

    const auto* bytes = reinterpret_cast<const uchar*>(m_output.constData());
    result.name.resize(decodedBytes / 2);
    QChar* name = result.name.data();
    for (qsizetype i = 0; i < decodedBytes / 2; ++i) {
        const char16_t c = char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        // genisoimage ends the name there; xorriso's pairs are replaced when finished.
        if (QChar::isSurrogate(c) && m_builderKind == BuilderKind::Genisoimage) {
            result.beyondBmp = true;
            result.name.truncate(i);
            break;
        }
        name[i] = QChar(c);
    }
}

QString jolietName(QByteArrayView localName, const Charset& charset, BuilderKind builder,
                   bool isFolder)
{
    // Opening a decoder costs more than most conversions: keep the last one of each thread.
    thread_local std::unique_ptr<JolietNameConverter> converter;
    if (!converter || converter->charset() != charset || converter->builder() != builder)
        converter = std::make_unique<JolietNameConverter>(charset, builder);
    return converter->convert(localName, isFolder).name;
}

JolietName jolietVolumeLabel(QByteArrayView encodedLabel, const Charset& charset,
                             BuilderKind builder)
{
    JolietNameConverter converter(charset, builder);
    return converter.convertLabel(encodedLabel);
}
