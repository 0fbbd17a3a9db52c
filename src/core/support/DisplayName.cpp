/*
 * Makes names fit to show: what is invalid or would break a line becomes a visible escape, and
 * long texts lose their middle. One check of a single UTF-8 sequence serves both the validity test
 * and the display of local names; the test stops at the first bad sequence, the display escapes it
 * and goes on.
 */
#include "support/DisplayName.h"

namespace {

QString upperHex(uint value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// The length of the valid UTF-8 sequence at the start of bytes, or 0. Overlong forms,
// surrogates and values beyond U+10FFFF are not valid.
qsizetype validSequenceLength(QByteArrayView bytes)
{
    // Reads the first byte unchecked, so the caller must pass at least one; both loops test for
    // empty first.
    const uchar lead = uchar(bytes[0]);
    qsizetype length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1f;
        minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
        minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte, 0xc0, 0xc1 and anything above 0xf4 cannot start a sequence.
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const uchar next = uchar(bytes[i]);
        if ((next & 0xc0) != 0x80)
            return 0;
        // Each following byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
        value = (value << 6) | (next & 0x3f);
    }
    // The minimum catches overlong forms: e0 80 af decodes to 0x2f, below 0x800.
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    return length;
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qsizetype length = validSequenceLength(bytes);
        if (length == 0)
            return false;
        bytes = bytes.sliced(length);
    }
    return true;
}

QString displayLocalName(QByteArrayView name)
{
    QString text;
    text.reserve(name.size());
    while (!name.isEmpty()) {
        const qsizetype length = validSequenceLength(name);
        const uchar lead = uchar(name[0]);
        if (length == 0 || lead < 0x20 || lead == 0x7f) {
            // Only one byte is consumed, so valid text right after a bad byte is still read: the
            // bytes 61 ff 62 show as a\xFFb.
            text += QLatin1String("\\x") + upperHex(lead, 2);
            name = name.sliced(1);
            continue;
        }
        text += QString::fromUtf8(name.first(length));
        name = name.sliced(length);
    }
    return text;
}

QString displayJolietName(QStringView name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            text += QLatin1String("\\u") + upperHex(c.unicode(), 4);
        } else {
            text += c;
        }
    }
    return text;
}

QString elidedMiddle(const QString& text, qsizetype maxLength)
{
    // Below 3, head would be 0 and the look at head - 1 would fall before the start, so the text
    // stays whole.
    if (text.size() <= maxLength || maxLength < 3)
        return text;
    // One place goes to the ellipsis: a maxLength of 8 gives a head of 3 and a tail of 4.
    qsizetype head = (maxLength - 1) / 2;
    qsizetype tail = maxLength - 1 - head;
    // Never split a character beyond U+FFFF.
    if (text.at(head - 1).isHighSurrogate())
        --head;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.first(head) + QChar(0x2026) + text.last(tail);
}
