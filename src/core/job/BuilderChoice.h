#pragma once

#include "request/BuilderKind.h"

#include <QList>
#include <QString>

struct BuildRequest;
struct FolderCheckReport;

// Which builder makes the image, and why: genisoimage wherever it can build the folder,
// xorriso for what it cannot.
struct BuilderChoice
{
    enum class Reason
    {
        Default,           // genisoimage, the program's own builder
        Forced,            // --builder
        OnlyEmbedded,      // this executable embeds no other
        LargeFiles,        // xorriso: files of 4 GiB or more
        GenisoimageLimits, // xorriso: links or deep folders genisoimage cannot write
        GenisoimageNames,  // xorriso: names or a label genisoimage cannot write in Joliet
        Reproducible,      // xorriso: SOURCE_DATE_EPOCH is set
    };
    BuilderKind kind = DefaultBuilder;
    Reason reason = Reason::Default;
    // Set when the request forces a builder this executable does not embed: the build is
    // refused with this sentence.
    QString error;
};

// embedded: the builders this executable holds, the default first (at least one).
BuilderChoice chooseBuilder(const FolderCheckReport& report, const BuildRequest& request,
                            const QList<BuilderKind>& embedded);

// The sentence for a builder asked for that is not embedded, naming those that are.
QString notEmbeddedText(BuilderKind asked, const QList<BuilderKind>& embedded);
