#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the image builder's merged output means. It writes progress lines such as
// " 42.17% done, estimate finish Mon Dec 14 14:32:05 2026", warnings and errors (the names in
// them as bytes in the locale's encoding), and closing totals after a successful build.

// The whole-number percentage of a progress line, or nothing when the line is not one.
std::optional<int> parsePercent(QByteArrayView line);

// The local time a progress line expects the build to finish at: the line must end in the
// date exactly as C's ctime writes it (English names, fixed field widths, a valid date and
// time), else nothing.
std::optional<QDateTime> parseEstimatedFinish(QByteArrayView line);

// The text with the private payload directory cut out of every path that runs through it,
// so "/tmp/tavrenix-Ab12Cd/mkisofs" reads "mkisofs".
QString withoutPayloadDirectory(QString text, const QString& payloadDirectory);

// The output without its progress lines, closing totals and blank lines: what is left are
// the builder's warnings and errors, without the payload directory. Given the folder the
// builder walked, the messages about the entries skippedEntries() reports are left out too.
QStringList builderMessages(const QByteArray& output, const QString& payloadDirectory = {},
                            const QString& folder = {});

// The messages for an error box: all of them when few, else the first four, "…" and the last
// four, one a line.
QString quotedMessages(const QStringList& messages);

// An entry of the walked folder that the builder could not read and left out of the image.
struct SkippedEntry
{
    QString path;          // relative to the folder; "." for the folder itself
    bool isFolder = false; // a folder it could not open: in the image, but empty
    QString reason;        // the system's words, such as "Permission denied"

    friend bool operator==(const SkippedEntry&, const SkippedEntry&) = default;
};

// The entries of the folder (the absolute path the builder was given) that the builder
// reported as unreadable, in the order it met them. The builder goes on without them and
// still succeeds.
QList<SkippedEntry> skippedEntries(const QByteArray& output, const QString& folder);
