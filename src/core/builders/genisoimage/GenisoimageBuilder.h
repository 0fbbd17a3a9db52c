/*
 * Describes genisoimage to the rest of the program by overriding the ImageBuilder interface. Many
 * constant answers stand inline here; the other methods are defined in the .cpp, which passes them
 * on to genisoimage's own functions. The class adds no data members and its methods are const, so
 * the one instance that imageBuilder() hands out serves all callers, in any order of calls.
 */
#pragma once

#include "builders/ImageBuilder.h"
#include "builders/genisoimage/GenisoimageVersion.h"

// Debian's genisoimage (cdrkit 1.1.11), run as mkisofs. It skips the entries it cannot read
// and says so, and relocates folders nested too deep into rr_moved; it cannot write a file of
// 4 GiB or more, nor every link target (see the check).
class GenisoimageBuilder : public ImageBuilder
{
public:
    BuilderKind kind() const override { return BuilderKind::Genisoimage; }
    QString name() const override { return QStringLiteral("genisoimage"); }
    // isBuilderEmbedded() appends this to ":/EXEFILE/", so it must match the resource's name
    // exactly, capitals included; otherwise the builder counts as not embedded.
    QString resourceName() const override { return QStringLiteral("GENISOIMAGE"); }
    QString programName() const override { return QStringLiteral("mkisofs"); }
    BuilderVersion embeddedVersion() const override { return embeddedGenisoimageVersion(); }
    BuilderVersion measuredVersion() const override { return MeasuredGenisoimageVersion; }
    // Default arguments follow the static type of the object and are not inherited, so the default
    // is repeated here to let calls through this class omit leftOut as well.
    QList<QByteArray> arguments(const BuildRequest& request, const QString& imagePath,
                                const QList<QByteArray>& leftOut = {}) const override;
    QList<QByteArray> sizeCountArguments(const BuildRequest& request,
                                         const QList<QByteArray>& leftOut = {}) const override;
    std::optional<qint64> printedBlocks(const QByteArray& output) const override;
    BuilderLine classifyLine(const QByteArray& line, const QByteArray& folderPrefix) const override;
    bool jolietHoldsSpecialFiles() const override { return true; }
    // Its sort compares local names by their first bytes only.
    bool comparesFirstBytesOfNames() const override { return true; }
    std::optional<DeepFolderRelocation> deepFolderRelocation() const override;
    bool keepsUnreadableFoldersEmpty() const override { return true; }
    // Goes together with takesSourceDateEpoch() below: a builder that is never given
    // SOURCE_DATE_EPOCH cannot promise the same bytes for the same folder.
    bool isReproducible() const override { return false; }
    qsizetype longestPathBytes(EntryKind kind) const override;
    qint64 largestFileBytes() const override;
    bool storesLinkTarget(qsizetype nameBytes, QByteArrayView target) const override;
    std::optional<StoredYear> storedYear(qint64 modified) const override;
    FinalLinkSlash finalLinkSlash() const override { return FinalLinkSlash::Dropped; }
    bool rockRidgeKeepsEveryDate() const override { return false; }
    QString tooLargeFilesSentence(int count, bool anotherStoresThem) const override;
    QString unstorableLinksSentence(int count) const override;
    QString unstorableLinksHeading() const override;
    QString longPathsSentence(int count) const override;
    QString yearChangesSentence(int count, StoredYear first) const override;
    QString nameChangesNote() const override;
    // Neither the reason nor the count of large files matters here: the empty list adds nothing to
    // the success box.
    QStringList successSentences(BuilderReason, qint64) const override { return {}; }
    bool hasCharsetTable(const Charset& charset) const override;
    std::optional<std::array<char16_t, 256>> charsetTable(const Charset& charset) const override;
    // It cannot write one: it ends the name before it, or aborts.
    bool endsJolietNameBeyondBmp() const override { return true; }
    void finishJolietName(JolietName& name, bool isFolder) const override;
    void finishJolietLabel(JolietName& label) const override;
    void addLayoutShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                        ImageLayoutShare& share) const override;
    qint64 imageBlocks(const ImageLayoutShare& total, qint64 dataBlocks) const override;
    // Starts with "genisoimage", although programName() is "mkisofs": the two must not be derived
    // from each other. The colon and the blank are part of the prefix.
    QByteArray messagePrefix() const override { return "genisoimage: "; }
    // False whatever the output says, so a stop by signal has to be recognized by how the process
    // ended, not by its words.
    bool caughtStopSignal(const QByteArray&) const override { return false; }
    bool takesSourceDateEpoch() const override { return false; }
    bool damagesLongRecordFolders(BuilderVersion) const override { return false; }
};
