/*
 * Connects the ImageBuilder interface to genisoimage's free functions, which hold the rules for
 * its arguments, output lines, limits, layout, Joliet names and sentences. The methods pass their
 * parameters on and hand back the answer as it comes, keeping nothing between calls, so no call
 * depends on an earlier one. What is decided here is small: which parameters are ignored, which
 * length limit a name or label gets, and how a StoredYear is taken apart.
 */
#include "builders/genisoimage/GenisoimageBuilder.h"

#include "builders/genisoimage/GenisoimageArguments.h"
#include "builders/genisoimage/GenisoimageJoliet.h"
#include "builders/genisoimage/GenisoimageLayout.h"
#include "builders/genisoimage/GenisoimageLimits.h"
#include "builders/genisoimage/GenisoimageOutput.h"
#include "builders/genisoimage/GenisoimageTexts.h"

QList<QByteArray> GenisoimageBuilder::arguments(const BuildRequest& request,
                                                const QString& imagePath,
                                                const QList<QByteArray>&) const
{
    // It leaves out what it cannot read by itself, and says so.
    return genisoimageArguments(request, imagePath);
}

// The entries to leave out are ignored here as in arguments(), so the count and the build are
// asked for the same folder.
QList<QByteArray> GenisoimageBuilder::sizeCountArguments(const BuildRequest& request,
                                                         const QList<QByteArray>&) const
{
    return genisoimageSizeCountArguments(request);
}

std::optional<qint64> GenisoimageBuilder::printedBlocks(const QByteArray& output) const
{
    return printedGenisoimageBlocks(output);
}

BuilderLine GenisoimageBuilder::classifyLine(const QByteArray& line,
                                             const QByteArray& folderPrefix) const
{
    return classifyGenisoimageLine(line, folderPrefix);
}

qsizetype GenisoimageBuilder::longestPathBytes(EntryKind kind) const
{
    return genisoimageLongestPathBytes(kind);
}

qint64 GenisoimageBuilder::largestFileBytes() const
{
    return MaxGenisoimageFileBytes;
}

bool GenisoimageBuilder::storesLinkTarget(qsizetype nameBytes, QByteArrayView target) const
{
    return genisoimageStoresLinkTarget(nameBytes, target);
}

std::optional<StoredYear> GenisoimageBuilder::storedYear(qint64 modified) const
{
    return genisoimageStoredYear(modified);
}

QString GenisoimageBuilder::tooLargeFilesSentence(int count, bool anotherStoresThem) const
{
    return genisoimageTooLargeFilesSentence(count, anotherStoresThem);
}

QString GenisoimageBuilder::unstorableLinksSentence(int count) const
{
    return genisoimageUnstorableLinksSentence(count);
}

QString GenisoimageBuilder::unstorableLinksHeading() const
{
    return genisoimageUnstorableLinksHeading();
}

QString GenisoimageBuilder::longPathsSentence(int count) const
{
    return genisoimageLongPathsSentence(count);
}

// Both years are plain ints, so swapping them would still compile: the entry's own year goes
// first, the one the image stores second.
QString GenisoimageBuilder::yearChangesSentence(int count, StoredYear first) const
{
    return genisoimageYearChangesSentence(count, first.year, first.stored);
}

QString GenisoimageBuilder::nameChangesNote() const
{
    return genisoimageNameChangesNote();
}

void GenisoimageBuilder::addLayoutShare(const WalkedFolder& folder,
                                        const QList<qsizetype>& jolietUnits,
                                        ImageLayoutShare& share) const
{
    addGenisoimageLayoutShare(folder, jolietUnits, share);
}

qint64 GenisoimageBuilder::imageBlocks(const ImageLayoutShare& total, qint64 dataBlocks) const
{
    return genisoimageImageBlocks(total, dataBlocks);
}

bool GenisoimageBuilder::hasCharsetTable(const Charset& charset) const
{
    return genisoimageHasCharsetTable(charset);
}

std::optional<std::array<char16_t, 256>>
GenisoimageBuilder::charsetTable(const Charset& charset) const
{
    return genisoimageCharsetTable(charset);
}

// The folder flag is ignored: names of files and folders get the same limit of 103 UTF-16 units.
void GenisoimageBuilder::finishJolietName(JolietName& name, bool) const
{
    finishGenisoimageJolietName(name, MaxJolietNameUnits);
}

// The label goes through the same function as the names, so a change to that function affects
// both; only the limit differs, 16 units instead of 103.
void GenisoimageBuilder::finishJolietLabel(JolietName& label) const
{
    finishGenisoimageJolietName(label, MaxJolietLabelUnits);
}

// The base class's relocatesDeepFolders() is derived from this answer: returning nothing here
// would also make it false.
std::optional<DeepFolderRelocation> GenisoimageBuilder::deepFolderRelocation() const
{
    return genisoimageDeepFolderRelocation();
}
