#pragma once

#include "walk/WalkedFolder.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <functional>

// Adds up the sizes of the regular files below a folder, with several threads sharing one
// stack of folders. Below the folder itself no symbolic link is counted or entered. A folder
// or entry that cannot be read adds nothing and the walk goes on. Names stay raw bytes.
//
// A folder's entries are measured in batches: while one worker lists a wide folder, idle
// workers measure batches of its names, so a flat folder of many files is not left to one
// thread.
//
// Every worker has a thread of its own at background priority, so that on a busy machine the
// window's thread gets a core before them; the calling thread only waits and watches them.
// One worker per core starts; the others wait in reserve until a worker is seen asleep inside
// one of its file system calls, as on a cold cache or a network file system. A busy machine,
// a slow visitor or a wait on a lock never calls them: there more threads would only take
// turns on the cores.
//
// Memory and open descriptors grow with the tree's depth and width, never with its file
// count: a folder stays open only while its subfolders or batches wait, and past a limit a
// waiting subfolder is reopened by name from its nearest open ancestor instead.
class FolderWalker
{
public:
    // Receives what the walk met in each folder, from the worker thread that finished it:
    // calls come from several threads at once, in no set order, at background priority.
    using Visitor = std::function<void(WalkedFolder&& folder)>;

    // Chosen by measurement (bench_folder_size --sweep, cold cache, 2 cores, medians of 3):
    // 200,000 files took 2.26 s on 1 thread, 1.24 s on 2, 1.01 s on 4, 0.81 s on 8, 0.84 s
    // on 16 and 0.87 s on 32; 1,000,000 files 11.6, 6.8, 4.8, 4.5, 4.4 and 4.6 s. Past 8 the
    // disk gives no more. On a warm cache the reserve stays idle and the count does not matter.
    static constexpr int DefaultThreads = 8;

    struct Options
    {
        // Worker threads, the calling one included, reserve included; 0 takes DefaultThreads.
        int threads = 0;
        // Folders held open for their waiting subfolders and batches; -1 takes a quarter of
        // the descriptor limit, at most 1024. At 0 no batch is shared.
        int maxOpenFolders = -1;
        // Once set, from any thread, the walk ends soon: workers look at it between entries.
        // The total is then what was counted so far, and no more folders are visited.
        const std::atomic<bool>* stop = nullptr;
        // Grows by the bytes counted while the walk runs, for a running figure.
        std::atomic<qint64>* runningTotal = nullptr;
        // Each folder listed, with all its entries, or that could not be opened. Without a
        // visitor only regular files are looked at.
        Visitor visitor = {};
        // Whether the visitor's entries tell if they can be read (one more call each).
        // Without it, only entries whose look-up failed are marked unreadable.
        bool checkReadability = false;
    };

    struct Stats
    {
        qint64 folders = 0;           // folders listed, the given one included
        qint64 files = 0;             // regular files counted
        qint64 unreadableFolders = 0; // folders that could not be opened
        qint64 reopenedFolders = 0;   // ancestors opened again by name to reach a folder
        qint64 sharedBatches = 0;     // batches of entries measured apart from their listing
        int activeThreads = 0;        // workers that were allowed to work, reserve included
        bool stopped = false;         // the stop flag ended the walk early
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
