#include "check/JolietName.h"

#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"

#include <memory>
#include <optional>
#include <utility>

JolietNameConverter::JolietNameConverter(const Charset& charset, BuilderKind builder)
    : m_charset(charset), m_builderKind(builder), m_builder(imageBuilder(builder))
{
    if (m_builder.hasCharsetTable(charset)) {
        const std::optional<std::array<char16_t, 256>> table = m_builder.charsetTable(charset);
        if (!table)
            return;
        m_table = *table;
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
    m_builder.finishJolietName(result, isFolder);
    return result;
}

JolietName JolietNameConverter::convertLabel(QByteArrayView encodedLabel)
{
    JolietName result = decode(encodedLabel);
    if (m_mode == Mode::Unknown)
        return result;
    m_builder.finishJolietLabel(result);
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
        // A builder ends the name there, or replaces the pair when finishing.
        if (QChar::isSurrogate(c) && m_builder.endsJolietNameBeyondBmp()) {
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
