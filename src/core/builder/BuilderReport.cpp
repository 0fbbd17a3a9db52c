#include "builder/BuilderReport.h"

#include "builders/ImageBuilder.h"

#include <utility>

BuilderReport::BuilderReport(const ImageBuilder& builder, const QString& folder,
                             const QString& payloadDirectory)
    : m_builder(builder), m_folderPrefix(builderFolderPrefix(folder)),
      m_payloadDirectory(payloadDirectory)
{}

bool BuilderReport::addLine(const QByteArray& line)
{
    BuilderLine classified = m_builder.classifyLine(line, m_folderPrefix);
    switch (classified.kind) {
    case BuilderLine::Kind::Progress:
        m_percent = classified.percent;
        m_percentHundredths = classified.percentHundredths;
        m_estimatedFinish = classified.estimatedFinish;
        return true;
    case BuilderLine::Kind::Skipped:
        m_skipped.append(std::move(classified.skipped));
        break;
    case BuilderLine::Kind::Message:
        m_messages.append(
            withoutPayloadDirectory(QString::fromLocal8Bit(line), m_payloadDirectory));
        m_imageWriteFailed = m_imageWriteFailed || classified.imageWriteFailed;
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
