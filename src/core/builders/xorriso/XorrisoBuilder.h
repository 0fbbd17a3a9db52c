#pragma once

#include "builders/ImageBuilder.h"
#include "builders/xorriso/XorrisoLimits.h"
#include "builders/xorriso/XorrisoOutput.h"
#include "builders/xorriso/XorrisoRules.h"

// xorriso (libburnia), run as "xorriso -as mkisofs" at ISO level 3, so that a file of 4 GiB
// or more is stored in several extents. It fails on an entry it cannot read, so the entries
// the user agreed to leave out are excluded by name; it relocates no deep folder, and with
// SOURCE_DATE_EPOCH in its environment writes the same bytes for the same folder. What differs
// between its versions follows the rules of the measured version nearest the one embedded
// (XorrisoRules).
class XorrisoBuilder : public ImageBuilder
{
public:
    BuilderKind kind() const override { return BuilderKind::Xorriso; }
    QString name() const override { return QStringLiteral("xorriso"); }
    QString resourceName() const override { return QStringLiteral("XORRISO"); }
    QString programName() const override { return QStringLiteral("xorriso"); }
    BuilderVersion embeddedVersion() const override { return embeddedXorrisoVersion(); }
    BuilderVersion measuredVersion() const override { return embeddedXorrisoRules().version; }
    QList<QByteArray> arguments(const BuildRequest& request, const QString& imagePath,
                                const QList<QByteArray>& leftOut = {}) const override;
    QList<QByteArray> sizeCountArguments(const BuildRequest& request,
                                         const QList<QByteArray>& leftOut = {}) const override;
    std::optional<qint64> printedBlocks(const QByteArray& output) const override;
    BuilderLine classifyLine(const QByteArray& line, const QByteArray& folderPrefix) const override;
    bool jolietHoldsSpecialFiles() const override { return XorrisoJolietHoldsSpecialFiles; }
    // It numbers names that share their first bytes instead.
    bool comparesFirstBytesOfNames() const override { return false; }
    std::optional<DeepFolderRelocation> deepFolderRelocation() const override
    {
        return std::nullopt;
    }
    // It is told to leave out a folder it cannot open: it would fail on it.
    bool keepsUnreadableFoldersEmpty() const override { return false; }
    bool isReproducible() const override { return true; }
    qsizetype longestPathBytes(EntryKind) const override { return XorrisoLongestPathBytes; }
    qint64 largestFileBytes() const override { return MaxXorrisoFileBytes; }
    bool storesLinkTarget(qsizetype, QByteArrayView target) const override;
    std::optional<StoredYear> storedYear(qint64 modified) const override;
    FinalLinkSlash finalLinkSlash() const override { return embeddedXorrisoRules().finalLinkSlash; }
    bool rockRidgeKeepsEveryDate() const override
    {
        return embeddedXorrisoRules().keepsRockRidgeDatesWhole;
    }
    QString tooLargeFilesSentence(int count, bool anotherStoresThem) const override;
    QString unstorableLinksSentence(int count) const override;
    QString unstorableLinksHeading() const override;
    QString longPathsSentence(int count) const override;
    QString yearChangesSentence(int count, StoredYear first) const override;
    QString nameChangesNote() const override;
    QStringList successSentences(BuilderReason reason, qint64 largeFiles) const override;
    // It decodes every charset through iconv.
    bool hasCharsetTable(const Charset&) const override { return false; }
    std::optional<std::array<char16_t, 256>> charsetTable(const Charset&) const override
    {
        return std::nullopt;
    }
    // It writes one as '_'.
    bool endsJolietNameBeyondBmp() const override { return false; }
    void finishJolietName(JolietName& name, bool isFolder) const override;
    void finishJolietLabel(JolietName& label) const override;
    void addLayoutShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                        ImageLayoutShare& share) const override;
    qint64 imageBlocks(const ImageLayoutShare& total, qint64 dataBlocks) const override;
    QByteArray messagePrefix() const override { return "xorriso : "; }
    bool caughtStopSignal(const QByteArray& output) const override
    {
        return xorrisoCaughtStopSignal(output);
    }
    bool takesSourceDateEpoch() const override { return true; }
    // 1.5.4 misplaces the Rock Ridge continuation area of such a folder (24 files with names of
    // 240 bytes, 17 links with targets of 210 bytes) and ends with "Image is most likely
    // damaged"; 1.5.6 does not.
    bool damagesLongRecordFolders(BuilderVersion version) const override
    {
        return version == BuilderVersion{1, 5, 4};
    }
};
