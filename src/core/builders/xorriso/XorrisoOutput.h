#pragma once

#include "builders/BuilderOutput.h"

#include <QByteArray>

#include <optional>

// A line of xorriso's output: its progress reads "xorriso : UPDATE :  42.17% done, estimate
// finish ..." (the date as ctime writes it, but for a day below 10 padded with a zero); its
// messages start with "xorriso : " or "libisofs: " and a severity. Its
// banner, the state of its output "drive", its counts of files added, its notes, its warning
// on a lowercase label and its closing lines are noise, and so are its warnings that links and
// special files stay out of the Joliet tree (one each, or a summary from 1.5.6 on), which the
// success box tells once for all of them. It reports no skipped
// entry: it fails on what it cannot read. It compares the image with the room it found at the
// output folder when it started, and refuses before writing when the image is larger; room that
// goes later fails a write.
BuilderLine classifyXorrisoLine(const QByteArray& line);

// Whether xorriso's output says that it caught SIGINT, SIGTERM or SIGHUP ("UNIX-SIGNAL:  SIGINT
// errno= 2"), after which it shuts down and exits with 1.
bool xorrisoCaughtStopSignal(const QByteArray& output);

// The image's size in blocks as xorriso's -print-size run reports it: a line of digits alone.
std::optional<qint64> printedXorrisoBlocks(const QByteArray& output);
