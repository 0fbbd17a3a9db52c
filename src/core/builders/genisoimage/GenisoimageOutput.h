#pragma once

#include "builders/BuilderOutput.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// genisoimage writes progress lines such as " 42.17% done, estimate finish Mon Dec 14 14:32:05
// 2026", warnings and errors (the names in them as bytes in the locale's encoding), and closing
// totals after a successful build.

// The whole-number percentage of one of its progress lines, or nothing when the line is not one.
std::optional<int> parseGenisoimagePercent(QByteArrayView line);

// The local time one of its progress lines expects the build to finish at: the line must end in
// the date exactly as C's ctime writes it (English names, fixed field widths, a valid date and
// time), else nothing.
std::optional<QDateTime> parseGenisoimageEstimatedFinish(QByteArrayView line);

// What one line of its output is. folderPrefix: builderFolderPrefix(folder).
BuilderLine classifyGenisoimageLine(const QByteArray& line, const QByteArray& folderPrefix);

// The image's size in blocks as its -print-size run reports it.
std::optional<qint64> printedGenisoimageBlocks(const QByteArray& output);
