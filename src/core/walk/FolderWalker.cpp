#include "walk/FolderWalker.h"

#include "support/FileDescriptor.h"
#include "support/ThreadPriority.h"
#include "walk/StorageWaitWatch.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int MaxOpenFoldersCap = 1024;
constexpr size_t ListingBufferSize = 64 * 1024;
// Small enough that idle workers get a share of a folder of a few hundred files, large
// enough that handing it over costs little next to its look-ups.
constexpr size_t BatchEntries = 128;
// How often the calling thread looks whether a worker waits on the storage: often enough to
// call the reserve early in a cold walk, seldom enough to cost nothing.
constexpr std::chrono::milliseconds StorageSampleInterval{2};
constexpr int RootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
// Below the root nothing is followed: a link where a folder was listed fails to open.
constexpr int EntryFlags = RootFlags | O_NOFOLLOW;

// What a link holds, as the builder reads it; empty when it cannot be read.
QByteArray linkTarget(int folder, const char* name)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name, target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

qint64 addSizes(qint64 total, qint64 size)
{
    qint64 sum = 0;
    return __builtin_add_overflow(total, size, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

unsigned char typeOfMode(mode_t mode)
{
    return S_ISREG(mode)    ? DT_REG
           : S_ISDIR(mode)  ? DT_DIR
           : S_ISLNK(mode)  ? DT_LNK
           : S_ISFIFO(mode) ? DT_FIFO
           : S_ISSOCK(mode) ? DT_SOCK
           : S_ISCHR(mode)  ? DT_CHR
           : S_ISBLK(mode)  ? DT_BLK
                            : DT_UNKNOWN;
}

// FIFOs, sockets and devices: the builder stores them as empty files, with their own times.
bool isSpecialType(unsigned char type)
{
    return type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

// A folder on the stack, or one already listed whose subfolders still wait to be opened.
struct Folder
{
    Folder(std::shared_ptr<Folder> parentFolder, QByteArray folderName)
        : parent(std::move(parentFolder)), name(std::move(folderName)),
          depth(parent ? parent->depth + 1 : 0)
    {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::shared_ptr<Folder> parent; // kept so that the folder can be reopened by name
    const QByteArray name;          // the name in the parent; the root's whole path
    const int depth;
    // Set when it is listed, before any subfolder is made: others may not list or enter this
    // folder or one above it, the root left out. Only with a visitor.
    bool closedToOthers = false;

    std::mutex mutex;
    std::shared_ptr<const FileDescriptor> handle; // open while subfolders wait, within the limit
    size_t waiting = 0;                           // subfolders not yet opened
};

// Frees folders one at a time. Otherwise the last reference to a deep chain would free each
// parent from inside its child's destructor, nested as deep as the tree.
void deleteFolder(Folder* folder)
{
    thread_local std::vector<Folder*> pending;
    thread_local bool deleting = false;
    pending.push_back(folder);
    if (deleting)
        return;
    deleting = true;
    while (!pending.empty()) {
        Folder* next = pending.back();
        pending.pop_back();
        delete next;
    }
    deleting = false;
}

std::shared_ptr<Folder> makeFolder(std::shared_ptr<Folder> parent, QByteArray name)
{
    return {new Folder(std::move(parent), std::move(name)), deleteFolder};
}

// The path below the root, made when asked: kept in every folder, paths would take memory
// that grows with the square of the depth.
QByteArray relativePath(const Folder& folder)
{
    std::vector<const QByteArray*> names;
    qsizetype length = 0;
    for (const Folder* at = &folder; at->parent; at = at->parent.get()) {
        names.push_back(&at->name);
        length += at->name.size() + 1;
    }
    QByteArray path;
    path.reserve(length);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.isEmpty())
            path += '/';
        path += **name;
    }
    return path;
}

// Entries of one folder still to be looked at: names back to back, each ending in '\0'.
struct EntryBatch
{
    std::string names;
    std::vector<unsigned char> types;

    void add(const char* name, unsigned char type)
    {
        names.append(name, std::strlen(name) + 1);
        types.push_back(type);
    }
    size_t size() const { return types.size(); }
    void clear()
    {
        names.clear();
        types.clear();
    }
};

// A listed folder, open while its lister or any worker measures a batch of its entries. The
// last one to finish reports it.
struct Listing
{
    Listing(std::shared_ptr<Folder> listedFolder, FileDescriptor directoryHandle)
        : folder(std::move(listedFolder)),
          directory(std::make_shared<const FileDescriptor>(std::move(directoryHandle)))
    {}

    const std::shared_ptr<Folder> folder;
    const std::shared_ptr<const FileDescriptor> directory;
    std::atomic<int> unfinished{1}; // shared batches, and the listing itself
    bool holdsSlot = false;         // set by the lister before it shares a batch

    std::mutex mutex;
    WalkedFolder report; // only with a visitor; entries guarded by mutex
};

// A folder to list, or a batch of a listed folder's entries to measure.
struct Task
{
    std::shared_ptr<Folder> folder;
    std::shared_ptr<Listing> listing;
    EntryBatch batch;

    explicit operator bool() const { return folder || listing; }
};

// What one worker keeps to itself until the walk ends.
struct Worker
{
    explicit Worker(StorageWaitWatch::Worker& storageProbe) : probe(storageProbe) {}

    // Makes a file system call where the storage watch can see it.
    template <typename Call> auto call(Call&& fileSystemCall)
    {
        const StorageWaitWatch::Call marked(probe);
        return fileSystemCall();
    }

    StorageWaitWatch::Worker& probe;
    qint64 total = 0;
    qint64 published = 0; // of total, added to the running total
    FolderWalker::Stats stats;
    std::unique_ptr<char[]> listing{new char[ListingBufferSize]}; // left untouched until used
    EntryBatch batch;
    QList<WalkedEntry> entries;
    std::vector<QByteArray> subfolderNames;
    std::vector<Task> found;
    std::vector<Folder*> chain;
};

class Walk
{
public:
    Walk(const QByteArray& root, const FolderWalker::Options& options, int threads,
         int maxOpenFolders)
        : m_options(options), m_threads(threads),
          m_active(std::clamp(QThread::idealThreadCount(), 1, threads)),
          m_probes(new StorageWaitWatch::Worker[size_t(threads)]), m_maxOpenFolders(maxOpenFolders)
    {
        m_stack.push_back({makeFolder(nullptr, root), nullptr, {}});
    }

    // On each worker's thread; those past the cores' count wait in reserve first.
    void work(int index);
    // On a worker's thread that threw: the walk ends, and the calling thread rethrows.
    void fail(std::exception_ptr error);
    // On the calling thread while the workers run: calls the reserve once a worker is seen
    // waiting on the storage.
    void watchStorage(int workers);
    void rethrowFailure() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    qint64 total() const { return m_total; }
    int activeThreads() const { return m_active; }
    const FolderWalker::Stats& stats() const { return m_stats; }

private:
    bool stopped() const
    {
        return (m_options.stop && m_options.stop->load(std::memory_order_relaxed)) ||
               m_failed.load(std::memory_order_relaxed);
    }
    bool done() const { return (m_busy == 0 && m_stack.empty()) || stopped(); }
    Task next(Worker& worker);
    Task take(bool finishedOne);
    void activateReserve();
    void wakeAll();
    void list(const std::shared_ptr<Folder>& folder, Worker& worker);
    bool share(const std::shared_ptr<Listing>& listing, Worker& worker);
    void measure(Listing& listing, EntryBatch& batch, Worker& worker);
    void adopt(const Listing& listing, Worker& worker);
    void finish(Listing& listing);
    void publish(Worker& worker);
    FileDescriptor open(Folder& folder, Worker& worker);
    void release(Folder& folder);
    bool acquireSlot();
    void releaseSlot() { m_openFolders.fetch_sub(1, std::memory_order_relaxed); }

    const FolderWalker::Options& m_options;
    const int m_threads;
    // Workers past one per core wait in reserve until the walk is seen waiting on its storage:
    // on a warm cache or a busy machine they would only take turns on the cores.
    std::atomic<int> m_active;
    const std::unique_ptr<StorageWaitWatch::Worker[]> m_probes;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_reserveCalled;
    std::condition_variable m_ended;
    std::vector<Task> m_stack; // guarded by m_mutex
    int m_busy = 0;            // guarded by m_mutex
    // The stack's size, read without the lock to decide whether a batch is worth handing out.
    std::atomic<int> m_queued{1};
    std::atomic<int> m_openFolders{0};
    const int m_maxOpenFolders;
    qint64 m_total = 0;          // guarded by m_mutex
    FolderWalker::Stats m_stats; // guarded by m_mutex
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_error; // guarded by m_mutex; read after the workers are joined
};

void Walk::work(int index)
{
    Worker worker(m_probes[size_t(index)]);
    worker.probe.start(::gettid());
    {
        std::unique_lock lock(m_mutex);
        m_reserveCalled.wait(lock, [&] { return index < m_active || done(); });
    }
    for (Task task = take(false); task; task = next(worker)) {
        if (task.listing) {
            measure(*task.listing, task.batch, worker);
            finish(*task.listing);
        } else {
            list(task.folder, worker);
        }
    }
    std::lock_guard lock(m_mutex);
    m_total = addSizes(m_total, worker.total);
    m_stats.folders += worker.stats.folders;
    m_stats.files += worker.stats.files;
    m_stats.unreadableFolders += worker.stats.unreadableFolders;
    m_stats.reopenedFolders += worker.stats.reopenedFolders;
    m_stats.sharedBatches += worker.stats.sharedBatches;
    m_stats.stopped = m_stats.stopped || stopped();
}

void Walk::fail(std::exception_ptr error)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error = std::move(error);
        m_failed.store(true, std::memory_order_relaxed);
    }
    wakeAll();
}

void Walk::watchStorage(int workers)
{
    const int active = m_active.load(std::memory_order_relaxed);
    if (workers <= active)
        return; // no reserve to call
    StorageWaitWatch watch;
    const std::span<const StorageWaitWatch::Worker> sampled(m_probes.get(), size_t(active));
    std::unique_lock lock(m_mutex);
    while (!m_ended.wait_for(lock, StorageSampleInterval, [this] { return done(); })) {
        lock.unlock();
        if (watch.sample(sampled)) {
            activateReserve();
            return;
        }
        lock.lock();
    }
}

Task Walk::next(Worker& worker)
{
    std::vector<Task>& found = worker.found;
    if (found.empty())
        return take(true);
    // Go on with one subfolder and share the rest: a chain of single subfolders never waits
    // on the other workers.
    Task own = std::move(found.back());
    found.pop_back();
    if (!found.empty()) {
        {
            std::lock_guard lock(m_mutex);
            std::move(found.begin(), found.end(), std::back_inserter(m_stack));
            m_queued.store(int(m_stack.size()), std::memory_order_relaxed);
        }
        found.clear();
        m_ready.notify_all();
    }
    return own;
}

Task Walk::take(bool finishedOne)
{
    std::unique_lock lock(m_mutex);
    if (finishedOne)
        --m_busy;
    if (done()) {
        lock.unlock();
        // The walk is complete, or ends here.
        wakeAll();
        return {};
    }
    m_ready.wait(lock, [this] { return !m_stack.empty() || done(); });
    if (done())
        return {};
    Task task = std::move(m_stack.back());
    m_stack.pop_back();
    m_queued.store(int(m_stack.size()), std::memory_order_relaxed);
    ++m_busy;
    return task;
}

void Walk::activateReserve()
{
    {
        std::lock_guard lock(m_mutex);
        m_active.store(m_threads, std::memory_order_relaxed);
    }
    m_reserveCalled.notify_all();
}

void Walk::wakeAll()
{
    m_ready.notify_all();
    m_reserveCalled.notify_all();
    m_ended.notify_all();
}

void Walk::list(const std::shared_ptr<Folder>& folder, Worker& worker)
{
    FileDescriptor directory = open(*folder, worker);
    const int openError = errno;
    if (folder->parent)
        release(*folder->parent);
    if (!directory) {
        ++worker.stats.unreadableFolders;
        if (m_options.visitor && !stopped())
            m_options.visitor({relativePath(*folder), folder->depth, {}, openError});
        return;
    }
    std::optional<qint64> modified;
    qint64 changed = 0;
    quint32 mode = 0;
    if (m_options.visitor) {
        struct stat status;
        if (::fstat(directory.get(), &status) == 0) {
            modified = qint64(status.st_mtime);
            changed = changeTimeOf(status);
            mode = quint32(status.st_mode);
        }
    }
    const bool closedAbove = folder->parent && folder->parent->closedToOthers;
    folder->closedToOthers =
        closedAbove || (folder->parent && mode != 0 && !othersMayOpenFolder(mode));
    // A folder that can be listed but not entered holds names only: the builder keeps it
    // empty, and its parent already tells that it cannot be read.
    if (m_options.checkReadability && folder->parent &&
        ::faccessat(directory.get(), ".", X_OK, AT_EACCESS) != 0) {
        ++worker.stats.unreadableFolders;
        if (m_options.visitor && !stopped())
            m_options.visitor({relativePath(*folder),
                               folder->depth,
                               {},
                               EACCES,
                               modified,
                               changed,
                               mode,
                               closedAbove});
        return;
    }
    ++worker.stats.folders;

    const auto listing = std::make_shared<Listing>(folder, std::move(directory));
    if (m_options.visitor) {
        listing->report.path = relativePath(*folder);
        listing->report.depth = folder->depth;
        listing->report.modified = modified;
        listing->report.changed = changed;
        listing->report.mode = mode;
        listing->report.closedToOthersAbove = closedAbove;
    }
    const bool everyEntry = bool(m_options.visitor);
    const int fd = listing->directory->get();
    char* const buffer = worker.listing.get();
    EntryBatch& batch = worker.batch;
    while (!stopped()) {
        const ssize_t length =
            worker.call([&] { return ::getdents64(fd, buffer, ListingBufferSize); });
        if (length <= 0) {
            // The end, or a listing that broke off: what was counted stays.
            listing->report.error = length < 0 ? errno : 0;
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const unsigned char type = entry->d_type;
            // Without a visitor, only files (for their size) and entries of unknown kind (for
            // their kind) need a look-up.
            if (type == DT_DIR)
                worker.subfolderNames.emplace_back(name);
            if (!everyEntry && type != DT_REG && type != DT_UNKNOWN)
                continue;
            batch.add(name, type);
            if (batch.size() >= BatchEntries && !share(listing, worker))
                measure(*listing, batch, worker);
        }
    }
    adopt(*listing, worker);
    measure(*listing, batch, worker);
    finish(*listing);
}

bool Walk::share(const std::shared_ptr<Listing>& listing, Worker& worker)
{
    // Up to one batch ahead for each active worker, so that none sleeps between batches;
    // past that, measuring here is cheaper.
    const int active = m_active.load(std::memory_order_relaxed);
    if (active < 2 || m_queued.load(std::memory_order_relaxed) >= active)
        return false;
    if (!listing->holdsSlot) {
        if (!acquireSlot())
            return false;
        listing->holdsSlot = true;
    }
    listing->unfinished.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard lock(m_mutex);
        m_stack.push_back({nullptr, listing, std::move(worker.batch)});
        m_queued.store(int(m_stack.size()), std::memory_order_relaxed);
    }
    m_ready.notify_one();
    worker.batch = {};
    ++worker.stats.sharedBatches;
    return true;
}

void Walk::measure(Listing& listing, EntryBatch& batch, Worker& worker)
{
    const int fd = listing.directory->get();
    const bool report = bool(m_options.visitor);
    const char* name = batch.names.data();
    for (const unsigned char listedType : batch.types) {
        const char* const current = name;
        name += std::strlen(name) + 1;
        if (stopped())
            break;
        unsigned char type = listedType;
        WalkedEntry entry;
        bool readable = true;
        if (type == DT_REG || type == DT_UNKNOWN) {
            struct stat status;
            if (worker.call([&] { return ::fstatat(fd, current, &status, AT_SYMLINK_NOFOLLOW); }) !=
                0) {
                if (errno == ENOENT)
                    continue;     // gone since it was listed
                readable = false; // not measured: adds nothing
            } else {
                type = typeOfMode(status.st_mode);
                if (type == DT_REG) {
                    entry.size = status.st_size;
                    entry.links = quint32(status.st_nlink);
                    entry.device = quint64(status.st_dev);
                    entry.inode = quint64(status.st_ino);
                    entry.mode = quint32(status.st_mode);
                    worker.total = addSizes(worker.total, entry.size);
                    ++worker.stats.files;
                } else if (type == DT_DIR) {
                    worker.subfolderNames.emplace_back(current);
                }
                if (report && type != DT_DIR && type != DT_LNK) {
                    entry.modified = qint64(status.st_mtime);
                    entry.changed = changeTimeOf(status);
                }
            }
        }
        if (!report)
            continue;
        if (isSpecialType(type) && !entry.modified) {
            // Few in a tree: one more look-up each for the time the builder stores.
            struct stat status;
            if (::fstatat(fd, current, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.modified = qint64(status.st_mtime);
                entry.changed = changeTimeOf(status);
            }
        }
        if (readable && m_options.checkReadability) {
            const int mode = type == DT_DIR ? R_OK | X_OK : R_OK;
            readable = worker.call([&] {
                return ::faccessat(fd, current, mode, AT_EACCESS | AT_SYMLINK_NOFOLLOW);
            }) == 0;
        }
        entry.name = QByteArray(current);
        entry.kind = entryKindOfType(type);
        if (type == DT_LNK)
            entry.linkTarget = linkTarget(fd, current);
        entry.readable = readable;
        worker.entries.append(std::move(entry));
    }
    batch.clear();
    if (!worker.entries.isEmpty()) {
        std::lock_guard lock(listing.mutex);
        listing.report.entries.append(worker.entries);
    }
    worker.entries.clear();
    adopt(listing, worker);
    publish(worker);
}

void Walk::adopt(const Listing& listing, Worker& worker)
{
    std::vector<QByteArray>& names = worker.subfolderNames;
    if (names.empty())
        return;
    {
        std::lock_guard lock(listing.folder->mutex);
        listing.folder->waiting += names.size();
        if (!listing.folder->handle && acquireSlot())
            listing.folder->handle = listing.directory;
    }
    for (QByteArray& name : names)
        worker.found.push_back({makeFolder(listing.folder, std::move(name)), nullptr, {}});
    names.clear();
}

void Walk::finish(Listing& listing)
{
    if (listing.unfinished.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (listing.holdsSlot)
        releaseSlot();
    if (m_options.visitor && !stopped())
        m_options.visitor(std::move(listing.report));
}

void Walk::publish(Worker& worker)
{
    if (!m_options.runningTotal || worker.total == worker.published)
        return;
    m_options.runningTotal->fetch_add(worker.total - worker.published, std::memory_order_relaxed);
    worker.published = worker.total;
}

FileDescriptor Walk::open(Folder& folder, Worker& worker)
{
    // Climb to the nearest ancestor that is held open, or to the root, then open downwards.
    std::vector<Folder*>& chain = worker.chain;
    chain.clear();
    std::shared_ptr<const FileDescriptor> base;
    for (Folder* at = &folder;; at = at->parent.get()) {
        chain.push_back(at);
        if (!at->parent)
            break;
        std::lock_guard lock(at->parent->mutex);
        base = at->parent->handle;
        if (base)
            break;
    }
    FileDescriptor current;
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        const Folder& next = **step;
        const int fd = worker.call([&] {
            return next.parent ? ::openat(current ? current.get() : base->get(),
                                          next.name.constData(), EntryFlags)
                               : ::open(next.name.constData(), RootFlags);
        });
        current = FileDescriptor(fd);
        if (!current)
            return {};
    }
    worker.stats.reopenedFolders += qint64(chain.size()) - 1;
    return current;
}

void Walk::release(Folder& folder)
{
    std::shared_ptr<const FileDescriptor> closing;
    {
        std::lock_guard lock(folder.mutex);
        if (--folder.waiting > 0 || !folder.handle)
            return;
        closing = std::move(folder.handle);
    }
    releaseSlot();
}

bool Walk::acquireSlot()
{
    if (m_openFolders.fetch_add(1, std::memory_order_relaxed) < m_maxOpenFolders)
        return true;
    releaseSlot();
    return false;
}

} // namespace

FolderWalker::FolderWalker(Options options) : m_options(std::move(options))
{}

int FolderWalker::threadCount() const
{
    return m_options.threads > 0 ? m_options.threads : DefaultThreads;
}

int FolderWalker::maxOpenFolders() const
{
    if (m_options.maxOpenFolders >= 0)
        return m_options.maxOpenFolders;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 64;
    // The rest of the allowance stays with the program and the workers' few open folders.
    return int(std::min<rlim_t>(limit.rlim_cur / 4, MaxOpenFoldersCap));
}

qint64 FolderWalker::totalSize(const QByteArray& folder)
{
    m_stats = {};
    if (folder.contains('\0')) {
        if (m_options.visitor)
            m_options.visitor({{}, 0, {}, EINVAL});
        return 0; // no folder has such a name
    }

    const int threads = threadCount();
    Walk walk(folder, m_options, threads, maxOpenFolders());
    // Every worker has a thread of its own, at background priority; the calling thread, whose
    // priority is not ours to lower, only watches them.
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        try {
            workers.emplace_back([&walk, i] {
                runAtBackgroundPriority();
                try {
                    walk.work(i);
                } catch (...) {
                    walk.fail(std::current_exception());
                }
            });
        } catch (const std::system_error&) {
            break; // fewer workers still finish the walk
        }
    }
    if (workers.empty())
        walk.work(0); // no thread to spare: the walk runs here
    else
        walk.watchStorage(int(workers.size()));
    for (std::thread& worker : workers)
        worker.join();
    walk.rethrowFailure();
    m_stats = walk.stats();
    m_stats.activeThreads = walk.activeThreads();
    return walk.total();
}
