#include "builders/genisoimage/GenisoimageJoliet.h"

#include "support/IconvConverter.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>

namespace {

// The charsets genisoimage decodes with 8-bit tables of its own, under the exact names it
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

// One byte decoded on its own by the C library, flushed; 0 when it has no single character.
char16_t decodeByte(const IconvConverter& decoder, unsigned char byte)
{
    const char input = char(byte);
    const std::optional<QByteArray> output = decoder.convert(QByteArrayView(&input, 1));
    if (!output || output->size() != 2)
        return 0;
    return char16_t((uchar(output->at(0)) << 8) | uchar(output->at(1)));
}

} // namespace

bool genisoimageHasCharsetTable(const Charset& charset)
{
    const QByteArray name = charset.encodedName();
    return std::any_of(std::begin(BuilderTableNames), std::end(BuilderTableNames),
                       [&](const char* table) { return name == table; });
}

std::optional<std::array<char16_t, 256>> genisoimageCharsetTable(const Charset& charset)
{
    // It picks its own table by the exact name it was given.
    const QByteArray name = charset.encodedName();
    for (const char* table : BuilderTableNames) {
        if (name != table)
            continue;
        const IconvConverter decoder = charset.converterTo("UTF-16BE");
        if (!decoder.isValid())
            return std::nullopt;
        std::array<char16_t, 256> characters{};
        for (int byte = 1; byte < 256; ++byte) {
            const char16_t c = decodeByte(decoder, uchar(byte));
            characters[byte] = c >= 0x80 && c < 0xa0 ? 0 : c;
        }
        for (const TableDifference& difference : TableDifferences) {
            if (name == difference.table)
                characters[difference.byte] = difference.character;
        }
        return characters;
    }
    return std::nullopt;
}

void finishGenisoimageJolietName(JolietName& result, qsizetype maxUnits)
{
    if (result.name.size() > maxUnits) {
        result.name.truncate(maxUnits);
        result.cut = true;
    }
    for (QChar& c : result.name) {
        if (isReplacedInJoliet(c.unicode())) {
            c = QLatin1Char('_');
            ++result.replaced;
        }
    }
}
