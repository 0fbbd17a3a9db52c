#pragma once

#include "builders/BuilderOutput.h"
#include "request/BuilderKind.h"
#include "support/RecordedLinkTarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

struct BuildRequest;

// What each image builder means lives in builders/, one folder per builder (genisoimage/,
// xorriso/): its arguments, the meaning of its output lines, its limits and what it changes in
// an image. The rest of the program asks a builder through this interface, found by its kind
// in EmbeddedBuilders; a builder added later is one more folder, its line there and its kind.
// Nothing here runs a process: builder/ does that, above this layer, and check/ may ask the
// builders without seeing how they are run.

// One image builder the program embeds, as the rest of the program needs to know it: its
// payload, the arguments made from a request (for the image and for the size count before a
// build) and what its output lines mean. The builders are stateless: imageBuilder() hands out
// one shared instance of each.
class ImageBuilder
{
public:
    virtual ~ImageBuilder() = default;

    virtual BuilderKind kind() const = 0;
    QString name() const { return builderKindName(kind()); }
    // Its embedded resource (EXEFILE/<name>, LIBLIST/<name>) and the file name it is written
    // under in the payload directory.
    virtual QString resourceName() const = 0;
    virtual QString programName() const = 0;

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
    // What it does with a link target's final '/' (recordedLinkTarget).
    virtual FinalLinkSlash finalLinkSlash() const = 0;
    // Whether its Rock Ridge tree holds a date before 1900 or after 2155 as it is, where its
    // ECMA-119 and Joliet records hold another one.
    virtual bool rockRidgeKeepsEveryDate() const = 0;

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
    // long link targets, and says so: the one failure whose cause the user can remove.
    virtual bool damagesLongRecordFolders(QByteArrayView version) const = 0;
};
