#pragma once

#include <QString>

#include <optional>

// The volume labels an image holds, as its readers show them: the ISO 9660 one of the primary
// volume descriptor, and the Joliet one of the supplementary descriptor (none without Joliet).
// Trailing blanks, which pad both fields, are not part of them.
struct ImageVolumeLabels
{
    QString iso9660;
    std::optional<QString> joliet;
};

// None when the file cannot be read or holds no ISO 9660 volume.
std::optional<ImageVolumeLabels> readImageVolumeLabels(const QString& imagePath);
