#pragma once

#include "builders/BuilderOutput.h"
#include "check/FolderCheck.h"

#include <QByteArray>
#include <QList>
#include <QSet>

// The entries the user agreed to build without: those the check found unreadable, and those
// the builder reported skipping (raw bytes, relative to the folder).
QSet<QByteArray> leftOutPaths(const FolderCheckReport& check, const QList<SkippedEntry>& skipped);

// The entries the check found unreadable, for a builder that must be told to leave them out.
QList<QByteArray> unreadablePaths(const FolderCheckReport& check);

// Whether the builder left out entries that the check did not foresee.
bool hasUnforeseenSkips(const FolderCheckReport& check, const QList<SkippedEntry>& skipped);

// One list of what is not in the image as it is on disk: the entries the check found
// unreadable, named as the builder reported them where it did, and those the builder met that
// the check did not foresee. An entry below one listed is counted with it. Sorted for display.
QList<SkippedEntry> entriesLeftOut(const FolderCheckReport& check,
                                   const QList<SkippedEntry>& reported);
