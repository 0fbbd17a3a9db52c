/*
 * Gathers what one builder run says, a line at a time, into progress, skipped entries, messages
 * and a few flags. The builder object classifies each line and addLine() files the result.
 * Progress is overwritten, while lists grow and flags stay set, so conclusions about the whole run
 * hold only after its last line.
 */
#include "builder/BuilderReport.h"

#include "builders/ImageBuilder.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

// The builder is kept by reference and must outlive the report.
BuilderReport::BuilderReport(const ImageBuilder& builder, const QString& folder,
                             const QString& payloadDirectory)
    : m_builder(builder), m_folder(folder), m_folderPrefix(builderFolderPrefix(folder)),
      m_payloadDirectory(payloadDirectory)
{}

bool BuilderReport::addLine(const QByteArray& line)
{
    BuilderLine classified = m_builder.classifyLine(line, m_folderPrefix);
    // Taken before the switch, so a line of any kind can carry the version.
    if (!classified.builderVersion.isEmpty())
        m_builderVersion = classified.builderVersion;
    switch (classified.kind) {
    case BuilderLine::Kind::Progress:
        m_percent = classified.percent;
        m_percentHundredths = classified.percentHundredths;
        // A progress line without a date clears the earlier estimate.
        m_estimatedFinish = classified.estimatedFinish;
        return true;
    case BuilderLine::Kind::Skipped:
        m_skipped.append(std::move(classified.skipped));
        break;
    case BuilderLine::Kind::Message:
        m_messages.append(
            withoutPayloadDirectory(QString::fromLocal8Bit(line), m_payloadDirectory));
        m_imageWriteFailed = m_imageWriteFailed || classified.imageWriteFailed;
        m_imageDamaged = m_imageDamaged || classified.imageDamaged;
        if (classified.roomShortfall)
            m_roomShortfall = classified.roomShortfall;
        break;
    case BuilderLine::Kind::ShortName:
        ++m_shortNames;
        break;
    case BuilderLine::Kind::Noise:
        break;
    }
    return false;
}

bool BuilderReport::damagedLongRecordFolder() const
{
    return m_imageDamaged && m_builder.damagesLongRecordFolders(m_builderVersion);
}

// Works on copies, so the report itself stays unchanged.
BuilderReport::LeftOut BuilderReport::apartFromMessages(QList<SkippedEntry> entries) const
{
    LeftOut leftOut{std::move(entries), m_messages};
    const QString prefix = QString::fromLatin1(m_builder.messagePrefix());
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    // Counts "\r\n" as one break, where the pattern above would count two.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|[\\r\\n]"));
    QStringList& messages = leftOut.messages;
    for (SkippedEntry& entry : leftOut.entries) {
        const qsizetype breakAt = entry.path.indexOf(lineBreak);
        if (breakAt < 0)
            continue;
        const QString firstPart = m_folder + QLatin1Char('/') + entry.path.left(breakAt);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const QString& message = messages.at(i);
            const qsizetype at = message.indexOf(firstPart);
            // The report's first line stops where the name breaks, so the path must end the
            // message; "/src/ab" does not match "/src/a".
            if (!message.startsWith(prefix) || at < 0 || !message.endsWith(firstPart))
                continue;
            // With the prefix "p: ", "p: Permission denied. File /src/a" has its reason end at 20,
            // giving the 17 characters from 3 on. A reason already known is kept.
            const qsizetype reasonEnd = message.lastIndexOf(QLatin1String(". "), at);
            if (entry.reason.isEmpty() && reasonEnd > prefix.size())
                entry.reason = message.sliced(prefix.size(), reasonEnd - prefix.size());
            // The rest of the name's lines, and the report's end after the last.
            const qsizetype parts = entry.path.count(lineEnd);
            // A name "a\nb" has one break, so two messages go, fewer if the list ends sooner.
            messages.remove(i, std::min(parts + 1, messages.size() - i));
            break;
        }
    }
    return leftOut;
}
