#pragma once

#include "builders/ImageBuilder.h"
#include "builders/xorriso/XorrisoOutput.h"
#include "builders/xorriso/XorrisoRules.h"

// xorriso (libburnia), run as "xorriso -as mkisofs" at ISO level 3, so that a file of 4 GiB
// or more is stored in several extents. It fails on an entry it cannot read, so the entries
// the user agreed to leave out are excluded by name; it puts no link in the Joliet tree,
// relocates no deep folder, and with SOURCE_DATE_EPOCH in its environment writes the same
// bytes for the same folder. What differs between its versions follows the rules of the
// version embedded (XorrisoRules).
class XorrisoBuilder : public ImageBuilder
{
public:
    BuilderKind kind() const override { return BuilderKind::Xorriso; }
    QString resourceName() const override { return QStringLiteral("XORRISO"); }
    QString programName() const override { return QStringLiteral("xorriso"); }
    QList<QByteArray> arguments(const BuildRequest& request, const QString& imagePath,
                                const QList<QByteArray>& leftOut = {}) const override;
    QList<QByteArray> sizeCountArguments(const BuildRequest& request,
                                         const QList<QByteArray>& leftOut = {}) const override;
    std::optional<qint64> printedBlocks(const QByteArray& output) const override;
    BuilderLine classifyLine(const QByteArray& line, const QByteArray& folderPrefix) const override;
    bool jolietHoldsSpecialFiles() const override { return false; }
    FinalLinkSlash finalLinkSlash() const override { return embeddedXorrisoRules().finalLinkSlash; }
    bool rockRidgeKeepsEveryDate() const override
    {
        return embeddedXorrisoRules().keepsRockRidgeDatesWhole;
    }
    QByteArray messagePrefix() const override { return "xorriso : "; }
    bool caughtStopSignal(const QByteArray& output) const override
    {
        return xorrisoCaughtStopSignal(output);
    }
    bool takesSourceDateEpoch() const override { return true; }
    // 1.5.4 misplaces the Rock Ridge continuation area of such a folder (24 files with names of
    // 240 bytes, 17 links with targets of 210 bytes) and ends with "Image is most likely
    // damaged"; 1.5.6 does not.
    bool damagesLongRecordFolders(QByteArrayView version) const override
    {
        return version == "1.5.4";
    }
};
