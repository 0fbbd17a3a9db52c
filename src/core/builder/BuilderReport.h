#pragma once

#include "builders/BuilderOutput.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ImageBuilder;

// What one run of a builder said, read once as its lines arrive: the progress, the entries
// it left out and its messages (without the payload directory).
class BuilderReport
{
public:
    BuilderReport(const ImageBuilder& builder, const QString& folder,
                  const QString& payloadDirectory);

    // True when the line moved the progress.
    bool addLine(const QByteArray& line);

    int percent() const { return m_percent; }
    bool hasPercent() const { return m_percent >= 0; }
    // The last percentage to the two decimals the builder wrote, in hundredths.
    int percentHundredths() const { return m_percentHundredths; }
    const std::optional<QDateTime>& estimatedFinish() const { return m_estimatedFinish; }
    const QList<SkippedEntry>& skipped() const { return m_skipped; }
    const QStringList& messages() const { return m_messages; }
    // Lines that only reported a shortened ISO 9660 name, not among the messages.
    qint64 shortNames() const { return m_shortNames; }
    // Whether it said that a write to the image failed (see BuilderLine).
    bool imageWriteFailed() const { return m_imageWriteFailed; }
    // Its refusal to write an image larger than the room at the output folder, if it said so.
    const std::optional<RoomShortfall>& roomShortfall() const { return m_roomShortfall; }
    // Whether it said that the image it wrote is damaged.
    bool imageDamaged() const { return m_imageDamaged; }
    // Whether it said so being a version that damages the tree of a folder holding many long
    // names or link targets: then the user can change what made it fail.
    bool damagedLongRecordFolder() const;

    // The entries left out (those skipped() lists among them) with the reasons that the
    // builder's reports of them give, and its messages without those reports: it writes a name
    // with a line break as it is, so its report of such an entry comes as several lines, which
    // would read as messages.
    struct LeftOut
    {
        QList<SkippedEntry> entries;
        QStringList messages;
    };
    LeftOut apartFromMessages(QList<SkippedEntry> entries) const;

private:
    const ImageBuilder& m_builder;
    QString m_folder;
    QByteArray m_folderPrefix;
    QString m_payloadDirectory;
    int m_percent = -1;
    int m_percentHundredths = 0;
    std::optional<QDateTime> m_estimatedFinish;
    QList<SkippedEntry> m_skipped;
    QStringList m_messages;
    qint64 m_shortNames = 0;
    bool m_imageWriteFailed = false;
    std::optional<RoomShortfall> m_roomShortfall;
    bool m_imageDamaged = false;
    QByteArray m_builderVersion;
};
