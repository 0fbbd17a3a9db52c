#include "request/BuildRequest.h"

#include "request/VolumeLabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Resolves links in the longest leading part of the path that exists and keeps the rest as
// written, so that a directory still to be made below a link is placed where it will land.
QString canonicalPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Each turn moves the last component over to rest: with only /a/link present, /a/link/new/sub
    // ends as /a/link and new/sub.
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const QFileInfo info(existing);
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
        existing = info.absolutePath();
    }
    // canonicalFilePath() is empty for a path that does not exist, as when it vanished after the
    // loop; the unresolved path then serves.
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    const QString base = resolved.isEmpty() ? existing : resolved;
    if (rest.isEmpty())
        return base;
    // When base is the root, the join starts with two slashes; cleanPath() folds them into one.
    return QDir::cleanPath(base + QLatin1Char('/') + rest);
}

// The folder as it is on disk: no link, ".", ".." or repeated "/" left. xorriso stores a link
// given as the folder (even as "link/" or "link/.") instead of what it leads to, and keeps some
// "..", where genisoimage follows; resolved, both build the same folder. Resolved once, here: the
// check, the builder and the verification all work on the folder the link led to when the build
// was asked for, should it point elsewhere meanwhile. A folder that is gone stays as written,
// for the walk to report.
QString resolvedFolder(const QString& folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    const QString resolved = QFileInfo(absolute).canonicalFilePath();
    return resolved.isEmpty() ? absolute : resolved;
}

// The call marks the text for translation and the lookup happens here, so both must name the same
// context.
RequestOrRefusal refused(const char* text)
{
    return {std::nullopt, QCoreApplication::translate("BuildRequest", text)};
}

} // namespace

RequestOrRefusal makeBuildRequest(const BuildInputs& inputs)
{
    if (inputs.folder.isEmpty())
        return refused(QT_TRANSLATE_NOOP("BuildRequest", "Please select a folder."));
    if (inputs.image.isEmpty())
        return refused(QT_TRANSLATE_NOOP("BuildRequest", "Please select the iso output."));
    if (isInsideFolder(inputs.folder, outputDirectory(inputs.image)))
        return refused(
            QT_TRANSLATE_NOOP("BuildRequest", "Select an output path out of the folder path"));
    BuildRequest request;
    request.charset = Charset::fromItem(inputs.charsetItem);
    const EncodedVolumeLabel label = encodeVolumeLabel(inputs.label, request.charset);
    if (!label)
        return {std::nullopt, label.problem};
    request.folder = resolvedFolder(inputs.folder);
    request.image = QFileInfo(inputs.image).absoluteFilePath();
    request.labelText = inputs.label;
    request.label = *label.bytes;
    request.hideBuilderOutput = inputs.hideBuilderOutput;
    request.builder = inputs.builder;
    request.sourceDateEpoch = qgetenv("SOURCE_DATE_EPOCH");
    if (!isValidSourceDateEpoch(request.sourceDateEpoch)) {
        return refused(QT_TRANSLATE_NOOP(
            "BuildRequest", "SOURCE_DATE_EPOCH must be a count of seconds since 1970 in digits "
                            "only, no later than the end of 2155. Correct it or unset it."));
    }
    return {std::move(request), {}};
}

bool isValidSourceDateEpoch(const QByteArray& value)
{
    if (value.isEmpty())
        return true;
    // The length limit keeps toLongLong() from overflowing: it would return 0, which passes the
    // comparison below.
    if (value.size() > 12 ||
        !std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return value.toLongLong() <= LastSourceDateEpoch;
}

QString outputDirectory(const QString& outputPath)
{
    return QFileInfo(outputPath).absolutePath();
}

bool isInsideFolder(const QString& folderPath, const QString& directoryPath)
{
    if (folderPath.isEmpty() || directoryPath.isEmpty())
        return false;
    const QString folder = canonicalPath(folderPath);
    const QString directory = canonicalPath(directoryPath);
    // With the root as folder, the prefix below would be two slashes, which no cleaned path starts
    // with.
    if (folder == QStringLiteral("/"))
        return true;
    // The added slash keeps /data/iso2 from counting as inside /data/iso.
    return directory == folder || directory.startsWith(folder + QLatin1Char('/'));
}
