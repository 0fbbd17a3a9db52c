#pragma once

#include "request/Charset.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The volume label as the builder must receive it: encoded in the charset that it is told
// the local names are in, and short enough for the volume descriptor.
struct EncodedVolumeLabel
{
    std::optional<QByteArray> bytes;
    QString problem; // why there are no bytes, for the user

    explicit operator bool() const { return bytes.has_value(); }
};

inline constexpr qsizetype MaxVolumeLabelBytes = 32;
// What the window's label field takes, in UTF-16 units as the field counts them: a script's
// build takes no more.
inline constexpr qsizetype MaxVolumeLabelCharacters = 31;

EncodedVolumeLabel encodeVolumeLabel(const QString& label, const Charset& charset);
