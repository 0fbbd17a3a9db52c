#include "FolderWalker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int MaxThreads = 4;
constexpr int MaxOpenFoldersCap = 1024;
constexpr size_t ListingBufferSize = 64 * 1024;
constexpr int RootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
// Below the root nothing is followed: a link where a folder was listed fails to open.
constexpr int EntryFlags = RootFlags | O_NOFOLLOW;

qint64 addSizes(qint64 total, qint64 size)
{
    qint64 sum = 0;
    return __builtin_add_overflow(total, size, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};

// A folder on the stack, or one already listed whose subfolders still wait to be opened.
struct Folder
{
    Folder(std::shared_ptr<Folder> parentFolder, QByteArray folderName)
        : parent(std::move(parentFolder)), name(std::move(folderName))
    {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::shared_ptr<Folder> parent; // kept so that the folder can be reopened by name
    const QByteArray name;          // the name in the parent; the root's whole path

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

// What one worker keeps to itself until the walk ends.
struct Worker
{
    qint64 total = 0;
    FolderWalker::Stats stats;
    std::unique_ptr<char[]> listing = std::make_unique<char[]>(ListingBufferSize);
    std::vector<QByteArray> subfolderNames;
    std::vector<std::shared_ptr<Folder>> subfolders;
    std::vector<Folder*> chain;
};

class Walk
{
public:
    Walk(const QByteArray& root, int maxOpenFolders) : m_maxOpenFolders(maxOpenFolders)
    {
        m_stack.push_back(makeFolder(nullptr, root));
    }

    void work();

    qint64 total() const { return m_total; }
    const FolderWalker::Stats& stats() const { return m_stats; }

private:
    std::shared_ptr<Folder> next(Worker& worker);
    std::shared_ptr<Folder> take(bool finishedOne);
    void list(const std::shared_ptr<Folder>& folder, Worker& worker);
    FileDescriptor open(Folder& folder, Worker& worker);
    void release(Folder& folder);

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::shared_ptr<Folder>> m_stack; // guarded by m_mutex
    int m_busy = 0;                               // guarded by m_mutex
    std::atomic<int> m_openFolders{0};
    const int m_maxOpenFolders;
    qint64 m_total = 0;          // guarded by m_mutex
    FolderWalker::Stats m_stats; // guarded by m_mutex
};

void Walk::work()
{
    Worker worker;
    for (std::shared_ptr<Folder> folder = take(false); folder; folder = next(worker))
        list(folder, worker);
    std::lock_guard lock(m_mutex);
    m_total = addSizes(m_total, worker.total);
    m_stats.folders += worker.stats.folders;
    m_stats.files += worker.stats.files;
    m_stats.unreadableFolders += worker.stats.unreadableFolders;
    m_stats.reopenedFolders += worker.stats.reopenedFolders;
}

std::shared_ptr<Folder> Walk::next(Worker& worker)
{
    std::vector<std::shared_ptr<Folder>>& found = worker.subfolders;
    if (found.empty())
        return take(true);
    // Go on with one subfolder and share the rest: a chain of single subfolders never waits
    // on the other workers.
    std::shared_ptr<Folder> own = std::move(found.back());
    found.pop_back();
    if (!found.empty()) {
        {
            std::lock_guard lock(m_mutex);
            std::move(found.begin(), found.end(), std::back_inserter(m_stack));
        }
        found.clear();
        m_ready.notify_all();
    }
    return own;
}

std::shared_ptr<Folder> Walk::take(bool finishedOne)
{
    std::unique_lock lock(m_mutex);
    if (finishedOne && --m_busy == 0 && m_stack.empty()) {
        lock.unlock();
        m_ready.notify_all(); // the walk is complete
        return {};
    }
    m_ready.wait(lock, [this] { return !m_stack.empty() || m_busy == 0; });
    if (m_stack.empty())
        return {}; // nothing waits and no busy worker can add more
    std::shared_ptr<Folder> folder = std::move(m_stack.back());
    m_stack.pop_back();
    ++m_busy;
    return folder;
}

void Walk::list(const std::shared_ptr<Folder>& folder, Worker& worker)
{
    FileDescriptor directory = open(*folder, worker);
    if (folder->parent)
        release(*folder->parent);
    if (!directory) {
        ++worker.stats.unreadableFolders;
        return;
    }
    ++worker.stats.folders;

    const int fd = directory.get();
    char* const listing = worker.listing.get();
    for (;;) {
        const ssize_t length = ::getdents64(fd, listing, ListingBufferSize);
        if (length <= 0)
            break; // the end, or a listing that broke off: what was counted stays
        for (ssize_t offset = 0; offset < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(listing + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = entry->d_type;
            // One look-up at most: files for their size, entries of unknown kind for their kind.
            if (type == DT_REG || type == DT_UNKNOWN) {
                struct stat status;
                if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // gone or not readable: adds nothing
                if (S_ISREG(status.st_mode)) {
                    worker.total = addSizes(worker.total, status.st_size);
                    ++worker.stats.files;
                    continue;
                }
                type = S_ISDIR(status.st_mode) ? DT_DIR : DT_UNKNOWN;
            }
            if (type == DT_DIR)
                worker.subfolderNames.emplace_back(name);
        }
    }
    if (worker.subfolderNames.empty())
        return;

    const bool keepOpen = m_openFolders.fetch_add(1) < m_maxOpenFolders;
    if (!keepOpen)
        m_openFolders.fetch_sub(1);
    {
        std::lock_guard lock(folder->mutex);
        folder->waiting = worker.subfolderNames.size();
        if (keepOpen)
            folder->handle = std::make_shared<const FileDescriptor>(std::move(directory));
    }
    for (QByteArray& name : worker.subfolderNames)
        worker.subfolders.push_back(makeFolder(folder, std::move(name)));
    worker.subfolderNames.clear();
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
        const int fd = next.parent ? ::openat(current ? current.get() : base->get(),
                                              next.name.constData(), EntryFlags)
                                   : ::open(next.name.constData(), RootFlags);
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
    m_openFolders.fetch_sub(1);
}

} // namespace

FolderWalker::FolderWalker(Options options) : m_options(options)
{}

int FolderWalker::threadCount() const
{
    if (m_options.threads > 0)
        return m_options.threads;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 2 : std::min(int(cores), MaxThreads);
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
    if (folder.contains('\0'))
        return 0; // no folder has such a name

    Walk walk(folder, maxOpenFolders());
    std::vector<std::thread> helpers;
    for (int i = 1; i < threadCount(); ++i) {
        try {
            helpers.emplace_back(&Walk::work, &walk);
        } catch (const std::system_error&) {
            break; // fewer workers still finish the walk
        }
    }
    walk.work();
    for (std::thread& helper : helpers)
        helper.join();
    m_stats = walk.stats();
    return walk.total();
}
