#pragma once

#include "check/ImageSize.h"
#include "request/BuilderKind.h"
#include "request/Charset.h"
#include "walk/WalkedFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// Paths below are raw bytes relative to the checked folder ('/'-separated); the texts decode
// them for display (displayLocalName).
struct CheckedEntry
{
    QByteArray path;
    EntryKind kind = EntryKind::Unknown;
};

struct LargeFile
{
    QByteArray path;
    qint64 size = 0;
};

// A symbolic link whose target the builder cannot write (see linkTargetFits in FolderCheck.cpp).
struct UnstorableLink
{
    QByteArray path;
    qsizetype targetBytes = 0;
};

// Names of one folder that the builder cannot tell apart: it aborts, or writes the same Joliet
// name twice.
struct NameClash
{
    QByteArray folder;
    QList<QByteArray> names; // sorted
    // The Joliet name they share; empty when only their first 103 bytes are the same (the
    // builder compares no further).
    QString jolietName;
};

struct NameChange
{
    QByteArray path;
    QString jolietName;      // what the Joliet tree shows instead
    bool readAsUtf8 = false; // a UTF-8 name read in another charset ("cafÃ©")
};

// A link whose target the image holds without its trailing '/'.
struct LinkTargetChange
{
    QByteArray path;
    QByteArray target;
    QByteArray storedTarget;
};

// An entry dated in a year the image cannot hold (before 1900 or after 2155). genisoimage
// writes another year, the rest of the date kept; xorriso the nearest second it can hold
// (1900-01-01 00:00:00 or 2155-12-31 23:59:59 UTC).
struct YearChange
{
    QByteArray path; // empty for the checked folder itself
    EntryKind kind = EntryKind::Unknown;
    int year = 0;
    int storedYear = 0;
};

// An entry whose path on disk (the checked folder's own path, '/', its path inside) is longer
// than the builder reads: it stops the build.
struct LongPath
{
    QByteArray path;
    EntryKind kind = EntryKind::Unknown;
    qsizetype bytes = 0; // of the whole path on disk
};

// Names of one folder that differ only in letter case in the Joliet tree: Windows does not
// tell them apart.
struct CaseVariants
{
    QByteArray folder;
    QList<QByteArray> names; // sorted
};

// What a check met of one kind: every occurrence counted, the first MaxListed of them kept,
// in byte order of their paths (with '/' first, so that a folder's entries stay together).
template <typename T> struct CheckFindings
{
    QList<T> items;
    qint64 count = 0;

    bool isEmpty() const { return count == 0; }
};

// What depends on the builder's own rules for names, dates and paths: each builder names, cuts
// and dates otherwise, so the check finds these once for each builder it may choose.
struct BuilderFindings
{
    // Refusals.
    CheckFindings<QByteArray> invalidNames; // not valid in the charset
    QStringList likelyCharsets;             // what the invalid names look like
    // Emoji and other characters past U+FFFF, which genisoimage cannot write (xorriso writes
    // '_': a name change).
    CheckFindings<QByteArray> beyondBmpNames;
    CheckFindings<NameClash> nameClashes; // not told apart in one folder
    bool labelBeyondBmp = false;          // the label has a character genisoimage cannot write
    CheckFindings<LongPath> longPaths;    // the builder cannot read them

    // Notes for the success box: what the Joliet tree (what Windows shows) changes.
    CheckFindings<NameChange> nameChanges;
    QString jolietLabel; // differs from the label when cut or changed; empty when not known
    CheckFindings<CaseVariants> caseVariants;
    CheckFindings<YearChange> yearChanges;
    // Notes for the success box: links whose target the builder records otherwise.
    CheckFindings<LinkTargetChange> linkTargetChanges;

    bool refusesNames() const
    {
        return !invalidNames.isEmpty() || !beyondBmpNames.isEmpty() || !nameClashes.isEmpty() ||
               labelBeyondBmp;
    }
};

struct FolderCheckReport
{
    Charset charset;
    // The builder whose limits refused() and the notes apply; see judgeFor().
    BuilderKind builder = DefaultBuilder;
    // What each builder the check judged for would do; judgeFor() keeps only its builder's.
    std::map<BuilderKind, BuilderFindings> byBuilder;

    // Refusals: the build would fail, or write a broken image.
    bool unknownCharset = false; // the builder would not start
    CheckFindings<LargeFile>
        genisoimageLargeFiles; // above MaxGenisoimageFileBytes: refused by genisoimage only
    CheckFindings<LargeFile> xorrisoLargeFiles; // above MaxXorrisoFileBytes: refused by xorriso too
    QByteArray rrMovedEntry;                    // "rr_moved" at the top, when deepFolder
    QByteArray deepFolder;                      // a folder 8 levels deep or more, if any
    qint64 estimatedBlocks = 0;                 // the judged builder's, never above what it writes
    ImageSizeEstimate estimates;                // each builder's, of which judgeFor() takes one
    qint64 freeBytes = -1;                      // at the output folder; -1: unknown
    // Links genisoimage writes broken, or on which it never ends.
    CheckFindings<UnstorableLink> genisoimageUnstorableLinks;
    // Links with a target of 1,024 bytes or more ("Rock Ridge path too long") or with a part
    // over 255 bytes ("Rock Ridge leaf name too long", or a crash), which xorriso cannot write:
    // it fails the build.
    CheckFindings<UnstorableLink> xorrisoUnstorableLinks;

    // The question: entries the builder would leave out (a folder stays, empty).
    CheckFindings<CheckedEntry> unreadable;
    qint64 unreadableFolders = 0; // of unreadable.count
    // The question too, and a note for the success box: private entries, which others may not
    // read (a file) or list and enter (a folder), that everyone may read in the image (its
    // entries are all readable by everyone). What lies below a private folder is named with it.
    CheckFindings<CheckedEntry> privateEntries;
    qint64 privateFolders = 0; // of privateEntries.count

    // Notes for the success box: links, FIFOs, sockets, devices are empty files in the Joliet
    // tree (genisoimage) or not in it (xorriso).
    CheckFindings<CheckedEntry> specialEntries;
    QString label;

    // Notes for the success box: what else the image holds otherwise than the folder.
    CheckFindings<QByteArray> movedFolders; // put in rr_moved by the builder (deepFolder)
    // A bootable disc's boot files (see isBootFile): copied as files, they make no image boot.
    CheckFindings<CheckedEntry> bootFiles;

    // The findings of the builder judged for (empty ones when the check did not judge for it).
    const BuilderFindings& judged() const { return findingsFor(builder); }
    const BuilderFindings& findingsFor(BuilderKind kind) const;

    bool rrMovedClash() const { return !rrMovedEntry.isEmpty() && !deepFolder.isEmpty(); }
    bool tooManyBlocks() const;
    qint64 estimatedBytes() const;
    bool notEnoughSpace() const;
    bool labelChanged() const
    {
        return !judged().jolietLabel.isEmpty() && judged().jolietLabel != label;
    }

    // Whether that builder cannot build the folder as it is (or the image cannot be made at
    // all: a charset, a size). A builder the check did not judge for is refused.
    bool refusedFor(BuilderKind kind) const;
    bool refused() const { return refusedFor(builder); }
    // Judges the folder for that builder: what concerns only another builder goes (genisoimage
    // cannot write a file of 4 GiB or more, relocates deep folders into rr_moved and breaks
    // some links; xorriso does none of that but cannot write a link target part over 255
    // bytes).
    void judgeFor(BuilderKind kind);
    bool asksAboutUnreadable() const { return !unreadable.isEmpty(); }
    bool asksAboutPrivate() const { return !privateEntries.isEmpty(); }
    bool asksQuestion() const { return asksAboutUnreadable() || asksAboutPrivate(); }
    bool hasJolietNotes() const;
};

// The checks made before a build, fed by a walk of the chosen folder one listed folder at a
// time. Each folder is checked on its own (names, sizes, kinds, its share of the image size)
// and only what is wrong or changed is kept, so memory follows the problems, not the tree.
class FolderCheck
{
public:
    // Items kept per kind of finding; the rest are only counted.
    static constexpr qsizetype MaxListed = 10'000;

    // builders: those whose rules the folder is judged by (at least one). folderPath: the
    // checked folder's own path on disk, without a trailing '/', for the length of the paths
    // the builder reads.
    explicit FolderCheck(const Charset& charset,
                         const QList<BuilderKind>& builders = allBuilderKinds(),
                         const QByteArray& folderPath = {});
    ~FolderCheck();
    FolderCheck(const FolderCheck&) = delete;
    FolderCheck& operator=(const FolderCheck&) = delete;

    // Thread-safe: call once per listed folder, from any thread.
    void addFolder(const WalkedFolder& folder);

    // After the walk. label: the volume label as typed, encodedLabel: as the builder gets it (in
    // the charset, encoded once by the request); freeBytes: free space at the output folder (-1
    // when unknown).
    FolderCheckReport report(const QString& label, const QByteArray& encodedLabel,
                             qint64 freeBytes) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
