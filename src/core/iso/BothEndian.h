#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Numbers of ISO 9660 records. Callers check that the bytes are there.
namespace BothEndian {

inline quint16 le16(QByteArrayView p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

inline quint32 le32(QByteArrayView p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

inline quint32 be32(QByteArrayView p)
{
    return quint32(quint8(p[3])) | quint32(quint8(p[2])) << 8 | quint32(quint8(p[1])) << 16 |
           quint32(quint8(p[0])) << 24;
}

// Numbers recorded in both byte orders: a flipped byte shows as halves that disagree.
inline bool read32(QByteArrayView p, quint32* value)
{
    *value = le32(p);
    return *value == be32(p.sliced(4));
}

inline bool read16(QByteArrayView p, quint16* value)
{
    *value = le16(p);
    return *value == quint16(quint8(p[3]) | quint8(p[2]) << 8);
}

} // namespace BothEndian
