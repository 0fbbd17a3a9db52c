#pragma once

#include "builders/ImageBuilder.h"
#include "request/BuilderKind.h"

#include <QList>
#include <QString>

struct BuildRequest;
struct FolderCheckReport;

// Which builder makes the image, and why: the default builder wherever it can build the
// folder, else the first other one embedded that can; a reproducible one when
// SOURCE_DATE_EPOCH is set.
struct BuilderChoice
{
    using Reason = BuilderReason;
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
