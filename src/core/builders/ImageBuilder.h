#pragma once

// What each image builder means lives in builders/, one folder per builder (genisoimage/,
// xorriso/): its arguments, the meaning of its output lines, its limits and what it changes in
// an image. The rest of the program asks a builder through this interface, found by its kind
// in EmbeddedBuilders; a builder added later is one more folder, its line there and its kind.
// Nothing here runs a process: builder/ does that, above this layer, and check/ may ask the
// builders without seeing how they are run.

#include "builders/BuilderOutput.h"
#include "builders/BuilderVersion.h"
#include "builders/ImageLayout.h"
#include "builders/JolietName.h"
#include "request/BuilderKind.h"
#include "request/Charset.h"
#include "support/RecordedLinkTarget.h"
#include "walk/WalkedFolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct BuildRequest;

// Why the builder that made an image was chosen.
enum class BuilderReason
{
    Default,       // genisoimage, the program's own builder
    Forced,        // --builder
    OnlyEmbedded,  // this executable embeds no other
    LargeFiles,    // the default builder cannot store files of 4 GiB or more
    DefaultLimits, // links or deep folders the default builder cannot write
    DefaultNames,  // names or a label the default builder cannot write in Joliet
    Reproducible,  // SOURCE_DATE_EPOCH is set
};

// How a builder moves folders nested deeper than ISO 9660 allows: those firstDepth levels deep
// and every step levels further down go into a folder of that name at the image's top.
struct DeepFolderRelocation
{
    int firstDepth = 0;
    int step = 0;
    QByteArray folderName;
};

// ISO 9660 directory records hold a time's year as one byte past 1900.
inline constexpr int FirstStoredYear = 1900;
inline constexpr int LastStoredYear = FirstStoredYear + 255;

// A date's year, and the year an image builder stores for it.
struct StoredYear
{
    int year = 0;
    int stored = 0;
};

// One image builder the program embeds, as the rest of the program needs to know it: its
// payload, the arguments made from a request (for the image and for the size count before a
// build), what its output lines mean, what it cannot store and what it changes, and the
// sentences that say so. The builders are stateless: imageBuilder() hands out one shared
// instance of each. A rule that holds from some version of a builder on is written in its
// folder, against the version its payload was found with at configure time.
class ImageBuilder
{
public:
    virtual ~ImageBuilder() = default;

    virtual BuilderKind kind() const = 0;
    // Its name as its Debian package and the command line spell it.
    virtual QString name() const = 0;
    // Its embedded resource (EXEFILE/<name>, LIBLIST/<name>) and the file name it is written
    // under in the payload directory.
    virtual QString resourceName() const = 0;
    virtual QString programName() const = 0;
    // The version of it this executable embeds, as found at configure time ({0, 0, 0} when it
    // is not embedded), and the measured version whose rules it follows: the newest measured
    // one not newer than it (cmake/BuilderPayload.cmake says which at configure time). A rule
    // that changes with the version is chosen in the builder's folder by that measured one.
    virtual BuilderVersion embeddedVersion() const = 0;
    virtual BuilderVersion measuredVersion() const = 0;

    // The arguments that build the image of the request's folder into imagePath. leftOut:
    // entries of the folder (relative, raw bytes) the user agreed to build without.
    virtual QList<QByteArray> arguments(const BuildRequest& request, const QString& imagePath,
                                        const QList<QByteArray>& leftOut = {}) const = 0;
    // The arguments that only count the image's blocks (-print-size), writing nothing.
    virtual QList<QByteArray> sizeCountArguments(const BuildRequest& request,
                                                 const QList<QByteArray>& leftOut = {}) const = 0;
    // The image's size in blocks as a size count's output gives it.
    virtual std::optional<qint64> printedBlocks(const QByteArray& output) const = 0;

    // What one line of its merged output is. folderPrefix: builderFolderPrefix(folder).
    virtual BuilderLine classifyLine(const QByteArray& line,
                                     const QByteArray& folderPrefix) const = 0;
    // Whether its Joliet tree holds links, FIFOs, sockets and devices (as empty files) like the
    // Rock Ridge tree, or leaves them out.
    virtual bool jolietHoldsSpecialFiles() const = 0;
    // Whether it tells names apart in a folder by their first MaxJolietNameUnits bytes only,
    // so that names sharing them clash even where their Joliet names differ.
    virtual bool comparesFirstBytesOfNames() const = 0;
    // How it moves deep folders away, or nothing when it keeps them in place.
    virtual std::optional<DeepFolderRelocation> deepFolderRelocation() const = 0;
    bool relocatesDeepFolders() const { return deepFolderRelocation().has_value(); }
    // Whether it keeps a folder it cannot open in the image, empty; else the folder is left
    // out whole.
    virtual bool keepsUnreadableFoldersEmpty() const = 0;
    // Whether, given SOURCE_DATE_EPOCH, it writes the same bytes for the same folder every time.
    virtual bool isReproducible() const = 0;

    // The longest path on disk of an entry of that kind it reads (the folder's own path, '/',
    // the path inside), in bytes: a longer one stops it.
    virtual qsizetype longestPathBytes(EntryKind kind) const = 0;
    // The largest regular file it stores.
    virtual qint64 largestFileBytes() const = 0;
    // Whether it writes that target of a link whose name has nameBytes bytes whole.
    virtual bool storesLinkTarget(qsizetype nameBytes, QByteArrayView target) const = 0;
    // The year an entry modified at that time (seconds since the epoch) reads in its image,
    // or nothing when the time has no date.
    virtual std::optional<StoredYear> storedYear(qint64 modified) const = 0;
    // What it does with a link target's final '/' (recordedLinkTarget).
    virtual FinalLinkSlash finalLinkSlash() const = 0;
    // Whether its Rock Ridge tree holds a date before 1900 or after 2155 as it is, where its
    // ECMA-119 and Joliet records hold another one.
    virtual bool rockRidgeKeepsEveryDate() const = 0;

    // Whether it decodes names in that charset with a table of its own rather than iconv.
    virtual bool hasCharsetTable(const Charset& charset) const = 0;
    // That table (a byte's character, 0 for none), or nothing when this system cannot make it.
    virtual std::optional<std::array<char16_t, 256>> charsetTable(const Charset& charset) const = 0;
    // Whether a character past U+FFFF ends a Joliet name there; else it is replaced when the
    // name is finished.
    virtual bool endsJolietNameBeyondBmp() const = 0;
    // What it replaces and cuts in a decoded name (isFolder: the name is a folder's), and in
    // the decoded volume label.
    virtual void finishJolietName(JolietName& name, bool isFolder) const = 0;
    virtual void finishJolietLabel(JolietName& label) const = 0;

    // Its share of the image's metadata for the entries of one listed folder (jolietUnits: each
    // entry's Joliet name length in UTF-16 units), counted low.
    virtual void addLayoutShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                                ImageLayoutShare& share) const = 0;
    // The whole image in blocks, from the shares of all folders and the files' contents.
    virtual qint64 imageBlocks(const ImageLayoutShare& total, qint64 dataBlocks) const = 0;

    // The check's sentences where builders differ, each for count entries. anotherStoresThem:
    // another builder this copy embeds stores files that large (a copy without one never
    // speaks of it).
    virtual QString tooLargeFilesSentence(int count, bool anotherStoresThem) const = 0;
    virtual QString unstorableLinksSentence(int count) const = 0;
    virtual QString unstorableLinksHeading() const = 0;
    virtual QString longPathsSentence(int count) const = 0;
    // first: the first entry's year and the year it reads.
    virtual QString yearChangesSentence(int count, StoredYear first) const = 0;
    // How names changed in the Joliet tree keep their form.
    virtual QString nameChangesNote() const = 0;
    // What the success box tells of an image it made, beyond the check's notes. largeFiles:
    // the files of 4 GiB or more in the image.
    virtual QStringList successSentences(BuilderReason reason, qint64 largeFiles) const = 0;

    // How its own messages start ("genisoimage: "), to find the rest of a report that a line
    // break in a name cut into several lines.
    virtual QByteArray messagePrefix() const = 0;

    // Whether its output says that it caught a signal asking it to stop (SIGINT, SIGTERM,
    // SIGHUP) and ended there; a builder that does not catch them dies of them instead.
    virtual bool caughtStopSignal(const QByteArray& output) const = 0;

    // Whether it takes SOURCE_DATE_EPOCH for the dates it writes; one that does not never gets
    // it, whatever the environment holds.
    virtual bool takesSourceDateEpoch() const = 0;
    // Whether this version of it damages the tree of a folder that holds many long names or
    // long link targets, and says so: the one failure whose cause the user can remove. Asked
    // with the version the builder that ran named in its own banner (BuilderLine), not the
    // embedded one: the advice must fit the builder whose words it follows.
    virtual bool damagesLongRecordFolders(BuilderVersion version) const = 0;
};
