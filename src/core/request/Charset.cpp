/*
 * Settles at construction whether a name means UTF-8, in either spelling and any case, and opens
 * converters by that name.
 */
#include "request/Charset.h"

Charset::Charset(const QString& name)
    : m_name(name), m_isUtf8(name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
                             name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
{}

IconvConverter Charset::converterTo(const char* other) const
{
    // The target comes first, the source second, as in iconv_open().
    return IconvConverter(other, encodedName().constData());
}

IconvConverter Charset::converterFrom(const char* other) const
{
    return IconvConverter(encodedName().constData(), other);
}

Charset Charset::fromItem(const QString& item)
{
    qsizetype end = item.size();
    // An item of nothing but spaces ends as an empty name.
    while (end > 0 && item.at(end - 1) == QLatin1Char(' '))
        --end;
    return Charset(item.left(end));
}
