/*
 * Decides which builder makes the image and which reason is told for it. The rules are tried in a
 * fixed order and the first that applies returns: a builder forced by the request, a single
 * embedded one, a reproducible build, then xorriso where genisoimage refuses the folder. If none
 * applies, the choice keeps its initial values, the default builder and reason.
 */
#include "job/BuilderChoice.h"

#include "check/FolderCheck.h"
#include "request/BuildRequest.h"

#include <QCoreApplication>

namespace {

struct BuilderChoiceText
{
    Q_DECLARE_TR_FUNCTIONS(BuilderChoiceText)
};

} // namespace

QString notEmbeddedText(BuilderKind asked, const QList<BuilderKind>& embedded)
{
    QStringList names;
    for (const BuilderKind kind : embedded)
        names.append(builderKindName(kind));
    return BuilderChoiceText::tr("This copy of Tavrenix does not embed the image builder %1; "
                                 "it embeds: %2.")
        .arg(builderKindName(asked), names.join(QStringLiteral(", ")));
}

BuilderChoice chooseBuilder(const FolderCheckReport& report, const BuildRequest& request,
                            const QList<BuilderKind>& embedded)
{
    BuilderChoice choice;
    if (request.builder) {
        choice.kind = *request.builder;
        choice.reason = BuilderChoice::Reason::Forced;
        // A forced builder is not replaced by another: the choice still names it, and the caller
        // ends the build on the error.
        if (!embedded.contains(*request.builder))
            choice.error = notEmbeddedText(*request.builder, embedded);
        return choice;
    }
    // A single builder is taken even if it refuses the folder; the caller judges the report for it
    // afterwards.
    if (embedded.size() == 1) {
        choice.kind = embedded.first();
        choice.reason = choice.kind == DefaultBuilder ? BuilderChoice::Reason::Default
                                                      : BuilderChoice::Reason::OnlyEmbedded;
        return choice;
    }
    // Only xorriso writes the same bytes twice; it is taken even where genisoimage could build.
    if (!request.sourceDateEpoch.isEmpty() && !report.refusedFor(BuilderKind::Xorriso)) {
        choice.kind = BuilderKind::Xorriso;
        choice.reason = BuilderChoice::Reason::Reproducible;
        return choice;
    }
    if (report.refusedFor(BuilderKind::Genisoimage) && !report.refusedFor(BuilderKind::Xorriso)) {
        choice.kind = BuilderKind::Xorriso;
        // The first cause that holds is told: a folder with both a large file and a refused name
        // gives LargeFiles.
        choice.reason = !report.genisoimageLargeFiles.isEmpty() ? BuilderChoice::Reason::LargeFiles
                        : report.findingsFor(BuilderKind::Genisoimage).refusesNames()
                            ? BuilderChoice::Reason::GenisoimageNames
                            : BuilderChoice::Reason::GenisoimageLimits;
        return choice;
    }
    // Also reached when both builders refuse the folder.
    return choice;
}
