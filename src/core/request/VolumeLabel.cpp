/*
 * Encodes the label in the chosen charset and refuses one that cannot be written in it or exceeds
 * the limit. A refusal carries a translated sentence and no bytes, a success the bytes and no
 * sentence.
 */
#include "request/VolumeLabel.h"

#include <QCoreApplication>

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

EncodedVolumeLabel encodeVolumeLabel(const QString& label, const Charset& charset)
{
    std::optional<QByteArray> bytes;
    const IconvConverter converter = charset.converterFrom("UTF-8");
    // An unknown charset does not refuse by itself: an ASCII label passes with its bytes
    // unchanged, any other leaves bytes unset and is refused below.
    if (converter.isValid())
        bytes = converter.convert(label.toUtf8());
    else if (isAscii(label))
        bytes = label.toLatin1(); // a charset the system does not know; the builder may
    if (!bytes) {
        return {std::nullopt, QCoreApplication::translate(
                                  "VolumeLabel", "The volume label \"%1\" cannot be written in the "
                                                 "charset %2. Change the label or the charset.")
                                  .arg(label, charset.name())};
    }
    // The limit counts encoded bytes, not characters: 17 letters "é" take 34 bytes in UTF-8 and
    // are refused.
    if (bytes->size() > MaxVolumeLabelBytes) {
        return {std::nullopt,
                QCoreApplication::translate(
                    "VolumeLabel", "The volume label \"%1\" takes %2 bytes in the charset %3; an "
                                   "image allows at most %4. Shorten the label.")
                    .arg(label)
                    .arg(bytes->size())
                    .arg(charset.name())
                    .arg(MaxVolumeLabelBytes)};
    }
    return {bytes, {}};
}
