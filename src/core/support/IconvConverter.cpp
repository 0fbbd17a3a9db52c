/*
 * Converts bytes between charsets through one iconv handle, which a move hands over so that a
 * single object closes it. Both conversions run convertFromStart and then shiftBack on the same
 * output position, which iconv moves on as it writes. convert gives all or nothing, while
 * convertUnflushed keeps what was written before a failure. The handle carries shift state even
 * through const methods, so two threads must not convert with one object at once.
 */
#include "support/IconvConverter.h"

#include <utility>

IconvConverter::IconvConverter(IconvConverter&& other) noexcept
    : m_handle(std::exchange(other.m_handle, noHandle()))
{}

IconvConverter& IconvConverter::operator=(IconvConverter&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, noHandle());
    }
    return *this;
}

void IconvConverter::close()
{
    if (isValid())
        iconv_close(std::exchange(m_handle, noHandle()));
}

std::optional<QByteArray> IconvConverter::convert(QByteArrayView input) const
{
    QByteArray output;
    char* out = nullptr;
    size_t outLeft = 0;
    if (!isValid() || !convertFromStart(input, output, out, outLeft) || !shiftBack(out, outLeft))
        return std::nullopt;
    output.truncate(out - output.constData());
    return output;
}

IconvConverter::Unflushed IconvConverter::convertUnflushed(QByteArrayView input,
                                                           QByteArray& buffer) const
{
    Unflushed result;
    if (!isValid())
        return result;
    char* out = nullptr;
    size_t outLeft = 0;
    result.complete = convertFromStart(input, buffer, out, outLeft);
    // Taken before shiftBack moves out: bytes the shift adds land in the buffer past size and only
    // set heldBack.
    result.size = out - buffer.constData();
    if (result.complete && shiftBack(out, outLeft))
        result.heldBack = out - buffer.constData() > result.size;
    return result;
}

bool IconvConverter::convertFromStart(QByteArrayView input, QByteArray& buffer, char*& out,
                                      size_t& outLeft) const
{
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr); // a fresh start for every input
    // 3 input bytes get room for 40 output bytes; a larger reused buffer is offered whole.
    const qsizetype capacity = input.size() * 8 + 16;
    if (buffer.size() < capacity)
        buffer.resize(capacity);
    // iconv() takes a non-const pointer but only reads the input.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = size_t(input.size());
    out = buffer.data();
    outLeft = size_t(buffer.size());
    return iconv(m_handle, &in, &inLeft, &out, &outLeft) != size_t(-1);
}

bool IconvConverter::shiftBack(char*& out, size_t& outLeft) const
{
    return iconv(m_handle, nullptr, nullptr, &out, &outLeft) != size_t(-1);
}
