#pragma once

#include "request/BuilderKind.h"
#include "request/Charset.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the user asked for, as the window's controls hold it.
struct BuildInputs
{
    QString folder;
    QString image;
    QString charsetItem; // as the list shows it, trailing blanks included
    QString label;       // as typed
    bool hideBuilderOutput = true;
    std::optional<BuilderKind> builder = {}; // forced (--builder); else chosen for the folder
};

// One image build, checked and made once at the window's edge: absolute paths, the charset and
// the label as the builder will get it.
struct BuildRequest
{
    // Absolute, without links (the window still shows the path as chosen).
    QString folder;
    QString image; // absolute
    Charset charset;
    QString labelText; // as typed
    QByteArray label;  // encoded in the charset, as the builder gets it
    // Unset, the window shows the builder's console; the build itself is the same.
    bool hideBuilderOutput = true;
    // The builder the user forced; without one, the job chooses for the folder.
    std::optional<BuilderKind> builder = {};
    // SOURCE_DATE_EPOCH as the environment held it when the request was made; empty when it
    // was not set. With it, two builds of the same folder must give the same bytes.
    QByteArray sourceDateEpoch;
};

// The request, or the sentence that refuses it: nothing has been touched either way.
struct RequestOrRefusal
{
    std::optional<BuildRequest> request;
    QString refusal;
};

RequestOrRefusal makeBuildRequest(const BuildInputs& inputs);

// The last second SOURCE_DATE_EPOCH may name, 2155-12-31 23:59:59 UTC: the image's directory
// records hold no later date.
constexpr qint64 LastSourceDateEpoch = 5'869'583'999;
// Whether SOURCE_DATE_EPOCH's value is a time the image can hold: unset (empty), or digits alone
// no later than LastSourceDateEpoch.
bool isValidSourceDateEpoch(const QByteArray& value);

// The directory the image file goes into, as an absolute path.
QString outputDirectory(const QString& outputPath);

// Whether the directory is the folder or lies below it. Both are compared as canonical paths
// (symbolic links resolved, also for the part of a path that exists), component by component.
bool isInsideFolder(const QString& folderPath, const QString& directoryPath);
