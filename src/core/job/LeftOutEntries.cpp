/*
 * Combines the entries the check found unreadable with those the builder reported skipping, as a
 * set, a list or a yes-or-no answer. The check holds paths as raw bytes and the reports hold them
 * as QString, so one side is converted through QFile before the two are compared.
 */
#include "job/LeftOutEntries.h"

#include <QFile>

#include <algorithm>

namespace {

bool isAtOrBelow(QByteArrayView path, QByteArrayView folder)
{
    // The slash keeps siblings apart: "a/b/c" is below "a/b", but "a/bc" only starts with it. The
    // size test comes first so that at() stays in range.
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() &&
                              path.at(folder.size()) == '/');
}

} // namespace

QSet<QByteArray> leftOutPaths(const FolderCheckReport& check, const QList<SkippedEntry>& skipped)
{
    QSet<QByteArray> leftOut;
    for (const CheckedEntry& entry : check.unreadable.items)
        leftOut.insert(entry.path);
    for (const SkippedEntry& entry : skipped)
        leftOut.insert(QFile::encodeName(entry.path));
    return leftOut;
}

QList<QByteArray> unreadablePaths(const FolderCheckReport& check)
{
    QList<QByteArray> paths;
    for (const CheckedEntry& entry : check.unreadable.items)
        paths.append(entry.path);
    return paths;
}

bool hasUnforeseenSkips(const FolderCheckReport& check, const QList<SkippedEntry>& skipped)
{
    QSet<QByteArray> foreseen;
    for (const CheckedEntry& entry : check.unreadable.items)
        foreseen.insert(entry.path);
    return std::any_of(skipped.cbegin(), skipped.cend(), [&foreseen](const SkippedEntry& entry) {
        return !foreseen.contains(QFile::encodeName(entry.path));
    });
}

QList<SkippedEntry> entriesLeftOut(const FolderCheckReport& check,
                                   const QList<SkippedEntry>& reported)
{
    QList<SkippedEntry> entries;
    QList<QByteArray> paths;
    for (const CheckedEntry& entry : check.unreadable.items) {
        const QString path = QFile::decodeName(entry.path);
        // Only an exact path match supplies the builder's reason; without one the entry is still
        // listed, with an empty reason.
        const auto same = std::find_if(reported.cbegin(), reported.cend(),
                                       [&path](const SkippedEntry& r) { return r.path == path; });
        entries.append({path, entry.kind == EntryKind::Folder,
                        same != reported.cend() ? same->reason : QString()});
        paths.append(entry.path);
    }
    for (const SkippedEntry& entry : reported) {
        const QByteArray path = QFile::encodeName(entry.path);
        // The list also holds the reports accepted so far: once "a" is in it, a later "a/b" or a
        // second "a" is dropped.
        const bool counted =
            std::any_of(paths.cbegin(), paths.cend(),
                        [&path](const QByteArray& p) { return isAtOrBelow(path, p); });
        if (!counted) {
            entries.append(entry);
            paths.append(path);
        }
    }
    std::sort(entries.begin(), entries.end(), [](const SkippedEntry& a, const SkippedEntry& b) {
        return a.path.localeAwareCompare(b.path) < 0;
    });
    return entries;
}
