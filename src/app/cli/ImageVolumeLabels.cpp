/*
 * Finds an image's volume labels by walking its volume descriptors, one 2048-byte block at a time,
 * until the terminator, a block that is no descriptor, or the limit. The first primary descriptor
 * gives the ISO 9660 label and the first Joliet one the other.
 */
#include "app/cli/ImageVolumeLabels.h"

#include "support/DisplayName.h"

#include <QFile>

namespace {

constexpr qint64 DescriptorBytes = 2048;
// The walk starts at byte 16 * 2048 = 32768, after the system area.
constexpr qint64 FirstDescriptor = 16;
// The set of descriptors ends within a few blocks; a damaged image must not be read to its end.
constexpr int MaxDescriptors = 64;
constexpr int VolumeIdOffset = 40;
constexpr int VolumeIdBytes = 32;
constexpr int EscapeSequencesOffset = 88;

enum DescriptorType : quint8
{
    Primary = 1,
    Supplementary = 2,
    Terminator = 255,
};

bool isJolietDescriptor(const QByteArray& descriptor)
{
    // UCS-2 at level 1, 2 or 3: "%/@", "%/C", "%/E".
    const QByteArray escape = descriptor.mid(EscapeSequencesOffset, 3);
    return escape == "%/@" || escape == "%/C" || escape == "%/E";
}

// Joliet stores big-endian 16-bit units: bytes 00 41 give "A". An odd last byte is ignored.
QString jolietText(const QByteArray& field)
{
    QString text;
    for (qsizetype i = 0; i + 1 < field.size(); i += 2)
        text.append(QChar(char16_t((quint8(field.at(i)) << 8) | quint8(field.at(i + 1)))));
    return text;
}

// Strips trailing spaces and NULs in any mix; a field of padding alone becomes empty.
QString withoutPadding(QString text)
{
    while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

} // namespace

std::optional<ImageVolumeLabels> readImageVolumeLabels(const QString& imagePath)
{
    QFile image(imagePath);
    if (!image.open(QIODevice::ReadOnly) || !image.seek(FirstDescriptor * DescriptorBytes))
        return std::nullopt;
    std::optional<ImageVolumeLabels> labels;
    // Kept apart because a Joliet descriptor may be met before the primary one; without a primary,
    // it is dropped and the result is none.
    std::optional<QString> joliet;
    for (int i = 0; i < MaxDescriptors; ++i) {
        const QByteArray descriptor = image.read(DescriptorBytes);
        if (descriptor.size() != DescriptorBytes || descriptor.mid(1, 5) != "CD001")
            break;
        const auto type = quint8(descriptor.at(0));
        const QByteArray volumeId = descriptor.mid(VolumeIdOffset, VolumeIdBytes);
        if (type == Primary && !labels)
            labels = ImageVolumeLabels{withoutPadding(isValidUtf8(volumeId)
                                                          ? QString::fromUtf8(volumeId)
                                                          : QString::fromLatin1(volumeId)),
                                       {}};
        else if (type == Supplementary && isJolietDescriptor(descriptor) && !joliet)
            joliet = withoutPadding(jolietText(volumeId));
        else if (type == Terminator)
            break;
    }
    if (labels)
        labels->joliet = joliet;
    return labels;
}
