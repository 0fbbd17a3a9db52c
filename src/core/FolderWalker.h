#pragma once

#include <QByteArray>
#include <QtGlobal>

// Adds up the sizes of the regular files below a folder, with several threads sharing one
// stack of folders. Below the folder itself no symbolic link is counted or entered. A folder
// or entry that cannot be read adds nothing and the walk goes on. Names stay raw bytes.
//
// Memory and open descriptors grow with the tree's depth and width, never with its file
// count: a folder stays open only while its subfolders wait to be opened from it, and past a
// limit a waiting subfolder is reopened by name from its nearest open ancestor instead.
class FolderWalker
{
public:
    struct Options
    {
        // Worker threads; 0 takes one per core, at most four.
        int threads = 0;
        // Folders held open for their waiting subfolders; -1 takes a quarter of the
        // descriptor limit, at most 1024.
        int maxOpenFolders = -1;
    };

    struct Stats
    {
        qint64 folders = 0;           // folders listed, the given one included
        qint64 files = 0;             // regular files counted
        qint64 unreadableFolders = 0; // folders that could not be opened
        qint64 reopenedFolders = 0;   // ancestors opened again by name to reach a folder
    };

    FolderWalker() = default;
    explicit FolderWalker(Options options);

    // The sum of the sizes of all regular files below folder, a path with or without a
    // trailing '/'. The folder itself may be a link to a folder. 0 when it cannot be opened.
    qint64 totalSize(const QByteArray& folder);

    // What the last walk met.
    const Stats& stats() const { return m_stats; }

    int threadCount() const;
    int maxOpenFolders() const;

private:
    Options m_options;
    Stats m_stats;
};
