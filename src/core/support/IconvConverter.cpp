#include "IconvConverter.h"

std::optional<QByteArray> IconvConverter::convert(QByteArrayView input) const
{
    if (!isValid())
        return std::nullopt;
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr); // a fresh start for every input
    QByteArray source = input.toByteArray();
    QByteArray output(source.size() * 8 + 16, Qt::Uninitialized);
    char* in = source.data();
    size_t inLeft = size_t(source.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == size_t(-1))
        return std::nullopt;
    if (iconv(m_handle, nullptr, nullptr, &out, &outLeft) == size_t(-1))
        return std::nullopt;
    output.truncate(output.size() - qsizetype(outLeft));
    return output;
}
