#include "iso/Verification.h"

#include "iso/DiskListing.h"
#include "iso/FolderChain.h"
#include "iso/ReadAhead.h"
#include "support/RecordedLinkTarget.h"
#include "support/SystemError.h"
#include "walk/FolderChange.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Reader = IsoImageReader;
using Directory = IsoImageReader::Directory;
using Clock = std::chrono::steady_clock;

constexpr qint64 ChunkSize = ImageWindow::ChunkSize;
constexpr auto ProgressInterval = std::chrono::milliseconds(50);
constexpr int FolderFlags = FolderChain::OpenFlags;
constexpr qsizetype MaxLinkLength = 65536;

QString displayPath(QByteArrayView path)
{
    return path.isEmpty() ? QStringLiteral(".") : QFile::decodeName(path.toByteArray());
}

QByteArray childPath(const QByteArray& parent, QByteArrayView name)
{
    return parent.isEmpty() ? name.toByteArray() : parent + '/' + name.toByteArray();
}

// One read; -1 on an error (see errno).
qint64 readOnce(int fd, char* data, qint64 length)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size_t(length));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reads up to length bytes, fewer only at the end of the file; -1 on an error (see errno).
qint64 readUpTo(int fd, char* data, qint64 length)
{
    qint64 got = 0;
    while (got < length) {
        const qint64 n = readOnce(fd, data + got, length - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace

// Every difference is counted; only the first lines are kept, so a wholly different image
// costs no more memory than a right one.
void Verification::difference(const QString& line)
{
    // A read cut short by a stop, or by an image that ended early, tells nothing of the image.
    if (m_growing && m_growing->interrupted())
        return;
    if (m_report.differenceCount++ < m_options.maxListedDifferences)
        m_report.differences.append(line);
}

void Verification::reportProgress(bool final)
{
    if (!m_options.progress)
        return;
    const Clock::time_point now = Clock::now();
    if (!final && now - m_lastProgress < ProgressInterval)
        return;
    m_lastProgress = now;
    m_options.progress(m_report.bytesCompared, std::max(m_totalBytes, m_report.bytesCompared));
}

void Verification::run(const QString& imagePath, const QString& folderPath)
{
    const qint64 started = currentChangeTime();
    compareAll(imagePath, folderPath);
    // Following the builder, each entry is compared once, early; the image must match the
    // folder as it is at the end, as a read-back after the build would find it.
    if (m_growing && m_report.differenceCount == 0 && !stopRequested())
        m_folderChanged =
            folderChangedSince(QFile::encodeName(folderPath), started, m_options.stop);
    // Whatever step a wait cut short, the report says so.
    stopRequested();
}

void Verification::compareAll(const QString& imagePath, const QString& folderPath)
{
    if (m_growing) {
        if (!m_growing->waitForFile())
            return;
        m_reader.setWaitForData([this](qint64 end) {
            // Once the image's size is known, a wait for some bytes may bring a batch more.
            const qint64 recorded = m_reader.volume().recordedSize;
            return m_growing->waitForSize(end, std::min(recorded, end + ChunkSize));
        });
    }
    if (!m_reader.open(imagePath)) {
        difference(tr("Cannot read the image: %1").arg(m_reader.error()));
        return;
    }
    const Reader::Volume& volume = m_reader.volume();
    // A growing image's size is known at its end.
    if (!m_growing && volume.recordedSize != volume.fileSize)
        difference(tr("Wrong image size: the image says %1 bytes, the file has %2")
                       .arg(volume.recordedSize)
                       .arg(volume.fileSize));
    if (!volume.hasJoliet)
        difference(tr("The image has no Joliet tree"));
    if (!volume.hasRockRidge) {
        difference(tr("The image has no Rock Ridge records"));
        return;
    }

    // Entries are opened relative to their folder's descriptor: no path grows with the depth,
    // and a folder swapped for a link below the root is not followed.
    FolderFrame root;
    root.fd = FileDescriptor(::open(QFile::encodeName(folderPath).constData(), FolderFlags));
    if (!root.fd) {
        difference(tr("Cannot open the folder: %1").arg(systemErrorText(errno)));
        return;
    }
    // The folders first, whose records the builder writes before any file's data; then the
    // files in the order of their data.
    const FileDescriptor folder = compareTree(std::move(root));
    if (!stopRequested())
        compareFiles(folder.get());
    if (m_growing && !stopRequested()) {
        const qint64 finalSize = m_growing->waitForFinalSize();
        m_wrongSize = finalSize >= 0 && finalSize != volume.recordedSize;
    }
    reportProgress(true);
}

FileDescriptor Verification::compareTree(FolderFrame root)
{
    const Reader::Volume& volume = m_reader.volume();
    m_primaryVisits.emplace(m_reader.newVisits());
    m_jolietVisits.emplace(m_reader.newVisits());
    std::vector<FolderFrame> stack;
    compareFolder(root, volume.primaryRoot,
                  volume.hasJoliet ? std::optional(volume.jolietRoot) : std::nullopt);
    stack.push_back(std::move(root));
    // Depth first with an explicit stack: only the folders on the current path are held.
    while (!stack.empty() && !stopRequested()) {
        FolderFrame& top = stack.back();
        if (top.next == top.subfolders.size()) {
            // The root's descriptor is used again for the files.
            if (stack.size() == 1)
                break;
            stack.pop_back();
            continue;
        }
        const FolderFrame::Subfolder subfolder = top.subfolders[top.next++];
        FolderFrame child;
        child.path = childPath(top.path, top.name(subfolder));
        child.fd = FileDescriptor(::openat(
            top.fd.get(), top.name(subfolder).toByteArray().constData(), FolderFlags | O_NOFOLLOW));
        if (!child.fd) {
            difference(tr("Unreadable folder: %1 (%2)")
                           .arg(displayPath(child.path), systemErrorText(errno)));
            continue;
        }
        child.folder = m_files.addFolder(top.folder, top.name(subfolder));
        compareFolder(child, subfolder.primary,
                      subfolder.hasJoliet ? std::optional(subfolder.joliet) : std::nullopt);
        if (!child.subfolders.empty())
            stack.push_back(std::move(child));
    }
    return std::move(stack.front().fd);
}

void Verification::compareFolder(FolderFrame& frame, Directory primary,
                                 std::optional<Directory> joliet)
{
    // Freed before the Joliet tree is listed: no more than two listings of a folder at once.
    auto disk = std::make_unique<DiskListing>(DiskListing::of(frame.fd.get()));
    if (disk->error != 0) {
        difference(tr("Unreadable folder: %1 (%2)")
                       .arg(displayPath(frame.path), systemErrorText(disk->error)));
        return;
    }
    Reader::Listing image =
        m_reader.list(primary, Reader::Tree::Primary, Reader::Layout::Resolved, &*m_primaryVisits);
    if (!image.ok()) {
        difference(tr("Unreadable folder in the image: %1 (%2)")
                       .arg(displayPath(frame.path), image.error));
        return;
    }
    image.sortByName();
    m_report.shortenedIsoNames += image.shortenedNames;

    // Walk both sorted listings side by side; files are compared after all folders.
    // The image entries found on disk with the same kind, and the local names that are not in
    // the image: both are needed again for the Joliet tree.
    std::vector<bool> matched(image.entries.size());
    std::vector<LocalName> otherLocalNames;
    const bool anyLeftOut = !m_options.leftOut.isEmpty();
    size_t d = 0;
    size_t i = 0;
    while (d < disk->entries.size() || i < image.entries.size()) {
        if (stopRequested())
            return;
        const DiskListing::Entry* local = d < disk->entries.size() ? &disk->entries[d] : nullptr;
        const Reader::Entry* recorded = i < image.entries.size() ? &image.entries[i] : nullptr;
        const int order =
            !local      ? 1
            : !recorded ? -1
                        : DiskListing::compareNames(disk->name(*local), image.name(*recorded));
        const QByteArrayView name = order <= 0 ? disk->name(*local) : image.name(*recorded);
        if (order >= 0) {
            ++i;
            if (i < image.entries.size() && image.name(image.entries[i]) == name) {
                difference(
                    tr("Twice in the image: %1").arg(displayPath(childPath(frame.path, name))));
                while (i < image.entries.size() && image.name(image.entries[i]) == name)
                    ++i;
            }
        }
        if (order <= 0)
            ++d;
        if (order < 0)
            otherLocalNames.push_back({name.toByteArray(), local->kind});
        // Left out on purpose: whatever the image holds there is fine, and a left-out folder is
        // not entered.
        if (anyLeftOut && leftOut(childPath(frame.path, name)))
            continue;
        if (order < 0) {
            difference(
                tr("Missing from the image: %1").arg(displayPath(childPath(frame.path, name))));
            continue;
        }
        if (order > 0) {
            difference(tr("Not in the folder: %1").arg(displayPath(childPath(frame.path, name))));
            continue;
        }
        if (local->kind != recorded->kind) {
            difference(tr("Different kind: %1 (folder: %2, image: %3)")
                           .arg(displayPath(childPath(frame.path, name)),
                                entryKindName(local->kind), entryKindName(recorded->kind)));
            continue;
        }
        matched[size_t(recorded - image.entries.data())] = true;
        switch (local->kind) {
        case EntryKind::RegularFile:
            if (addFile(frame.folder, name, image, *recorded, 0))
                m_totalBytes += image.dataSize(*recorded);
            break;
        case EntryKind::Symlink:
            compareLink(frame.fd.get(), childPath(frame.path, name), name,
                        image.linkTarget(*recorded));
            break;
        case EntryKind::Folder:
            frame.subfolders.push_back({quint32(frame.names.size()),
                                        quint16(name.size()),
                                        false,
                                        image.directory(*recorded),
                                        {}});
            frame.names.append(name);
            break;
        default:
            break;
        }
    }

    disk.reset();
    if (joliet)
        compareJoliet(frame, *joliet, image, matched, otherLocalNames);
}

void Verification::compareJoliet(FolderFrame& frame, Directory joliet, const Reader::Listing& image,
                                 const std::vector<bool>& matched,
                                 const std::vector<LocalName>& otherLocalNames)
{
    Reader::Listing tree =
        m_reader.list(joliet, Reader::Tree::Joliet, Reader::Layout::Resolved, &*m_jolietVisits);
    if (!tree.ok()) {
        difference(tr("Unreadable Joliet folder in the image: %1 (%2)")
                       .arg(displayPath(frame.path), tree.error));
        return;
    }
    tree.sortByName();
    // Joliet entries that some name of the folder or of the image explains; the rest are extra.
    std::vector<bool> accounted(tree.entries.size());
    const auto folderText = displayPath(frame.path);
    for (size_t j = 1; j < tree.entries.size(); ++j) {
        if (tree.name(tree.entries[j]) == tree.name(tree.entries[j - 1]))
            difference(tr("Joliet name twice in %1: \"%2\"")
                           .arg(folderText, Reader::jolietName(tree.name(tree.entries[j]))));
    }
    const auto lookUp = [&](QByteArrayView name, EntryKind kind,
                            QString* expected) -> const Reader::Entry* {
        *expected = jolietNameOf(name, kind);
        const Reader::Entry* found = tree.find(Reader::jolietBytes(*expected));
        if (found) {
            const size_t index = size_t(found - tree.entries.data());
            if (accounted[index])
                difference(
                    tr("Joliet name expected twice in %1: \"%2\"").arg(folderText, *expected));
            accounted[index] = true;
        }
        return found;
    };

    // Every name of the image and of the folder accounts for its Joliet entry; entries found in
    // both with the same kind must be there, as the builder writes them.
    size_t nextSubfolder = 0;
    QString expected;
    for (size_t k = 0; k < image.entries.size(); ++k) {
        const Reader::Entry& recorded = image.entries[k];
        const QByteArrayView name = image.name(recorded);
        if (k > 0 && image.name(image.entries[k - 1]) == name)
            continue; // reported as twice in the image
        const EntryKind kind = recorded.kind;
        if (!inJolietTree(kind)) {
            // Its Joliet name is not looked up: an entry under it stays unaccounted, extra.
            continue;
        }
        const Reader::Entry* found = lookUp(name, kind, &expected);
        if (!matched[k])
            continue;
        FolderFrame::Subfolder* subfolder = nullptr;
        if (kind == EntryKind::Folder && nextSubfolder < frame.subfolders.size() &&
            frame.name(frame.subfolders[nextSubfolder]) == name)
            subfolder = &frame.subfolders[nextSubfolder++];
        const QByteArray path = childPath(frame.path, name);
        if (!found) {
            difference(tr("Missing from the Joliet tree: %1 (expected as \"%2\")")
                           .arg(displayPath(path), expected));
            continue;
        }
        const bool isFolder = found->flags & Reader::Entry::DirectoryRecord;
        if (kind == EntryKind::Folder) {
            if (!isFolder)
                difference(tr("Not a folder in the Joliet tree: %1").arg(displayPath(path)));
            else if (subfolder) {
                subfolder->hasJoliet = true;
                subfolder->joliet = tree.directory(*found);
            }
        } else if (isFolder) {
            difference(tr("A folder in the Joliet tree: %1 (folder: %2)")
                           .arg(displayPath(path), entryKindName(kind)));
        } else if (kind == EntryKind::RegularFile) {
            const qsizetype count = tree.extentCount(*found);
            bool sameData = count == image.extentCount(recorded);
            for (qsizetype e = 0; sameData && e < count; ++e)
                sameData = tree.extent(*found, e) == image.extent(recorded, e);
            // Not how the builder writes it, but the bytes may still be right.
            if (!sameData)
                addFile(frame.folder, name, tree, *found, ImageFileList::Joliet);
        } else if (tree.dataSize(*found) != 0) {
            difference(tr("Not an empty file in the Joliet tree: %1 (folder: %2)")
                           .arg(displayPath(path), entryKindName(kind)));
        }
    }
    for (const LocalName& local : otherLocalNames) {
        if (inJolietTree(local.kind))
            lookUp(local.name, local.kind, &expected);
    }
    for (size_t j = 0; j < tree.entries.size(); ++j) {
        if (!accounted[j])
            difference(
                tr("Not in the folder, in the Joliet tree: %1")
                    .arg(displayPath(childPath(
                        frame.path, Reader::jolietName(tree.name(tree.entries[j])).toUtf8()))));
    }
}

bool Verification::addFile(quint32 folder, QByteArrayView name, const Reader::Listing& listing,
                           const Reader::Entry& entry, quint8 flags)
{
    if (m_files.addFile(folder, name, listing, entry, flags))
        return true;
    if (!m_filesLeftOut)
        difference(tr("Too many files to compare: the names take more than 4 GiB"));
    m_filesLeftOut = true;
    return false;
}

void Verification::compareFiles(int root)
{
    m_files.sortByData();
    if (m_options.progress) {
        m_lastProgress = Clock::now();
        m_options.progress(0, m_totalBytes);
    }
    const std::unique_ptr<ReadAhead> readAhead = startReadAhead(root);
    FolderChain folders(root, m_files);
    for (qsizetype i = 0; i < m_files.count(); ++i) {
        if (stopRequested())
            return;
        m_position.store(i, std::memory_order_relaxed);
        const ImageFileList::File& file = m_files.at(i);
        quint32 failed = 0;
        int error = 0;
        const int folder = folders.open(file.folder, &failed, &error);
        if (folder >= 0)
            compareFile(folder, file);
        else if (!m_unreadableFolders.contains(failed)) {
            // Readable while the folders were compared, not any more.
            m_unreadableFolders.insert(failed);
            difference(tr("Unreadable folder: %1 (%2)")
                           .arg(displayPath(m_files.folderPath(failed)), systemErrorText(error)));
        }
    }
}

std::unique_ptr<ReadAhead> Verification::startReadAhead(int root)
{
    if (!m_options.readAhead || m_files.count() == 0)
        return nullptr;
    ReadAhead::Source source;
    source.count = m_files.count();
    source.makeOpener = [this, root] {
        // Each thread keeps its own folders open: the files come folder by folder.
        return [folders = std::make_shared<FolderChain>(root, m_files), this](qsizetype index) {
            const ImageFileList::File& file = m_files.at(index);
            quint32 failed = 0;
            int error = 0;
            const int folder = folders->open(file.folder, &failed, &error);
            return folder < 0 ? -1
                              : ::openat(folder, m_files.name(file).toByteArray().constData(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        };
    };
    source.size = [this](qsizetype index) {
        return m_files.dataSize(m_files.at(index));
    };
    source.position = [this] {
        const qsizetype compared = m_position.load(std::memory_order_relaxed);
        if (!m_growing)
            return compared;
        // The builder reads each file just before writing it: the window starts at the file
        // it writes now.
        const qint64 written = m_growing->currentSize() / m_reader.volume().blockSize;
        return std::max(compared,
                        m_files.firstFrom(quint32(std::min<qint64>(written, UINT32_MAX))) - 1);
    };
    return std::make_unique<ReadAhead>(std::move(source), m_options.stop, ReadAhead::Limits{});
}

// What the local file's status says against the image's regular file of that size; nothing
// when they agree.
std::optional<QString> Verification::statusMismatch(int fd, const QString& path, qint64 size,
                                                    const QString& where) const
{
    struct stat status
    {};
    if (::fstat(fd, &status) != 0)
        return tr("Unreadable: %1 (%2)").arg(path, systemErrorText(errno));
    if (!S_ISREG(status.st_mode))
        return tr("Different kind: %1 (folder: %2, image: file)")
            .arg(path, entryKindName(entryKindOfMode(status.st_mode)));
    if (status.st_size != size)
        return tr("Different size%1: %2 (folder: %3 bytes, image: %4 bytes)")
            .arg(where, path)
            .arg(status.st_size)
            .arg(size);
    return std::nullopt;
}

void Verification::compareFile(int folder, const ImageFileList::File& file)
{
    const bool joliet = file.flags & ImageFileList::Joliet;
    const QString where = joliet ? tr(" in the Joliet tree") : QString();
    const auto path = [this, &file] {
        return displayPath(m_files.path(file));
    };
    const auto readFailed = [&path](qint64 got) {
        const int error = errno;
        return got < 0 ? tr("Unreadable: %1 (%2)").arg(path(), systemErrorText(error))
                       : tr("Changed while being compared: %1").arg(path());
    };
    // Not blocking: a FIFO put where the file was must not stall the verification.
    const FileDescriptor source(
        ::openat(folder, m_files.name(file).toByteArray().constData(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!source) {
        difference(tr("Unreadable: %1 (%2)").arg(path(), systemErrorText(errno)));
        return;
    }
    const qint64 size = m_files.dataSize(file);
    char* const local = m_fileBuffer.get();
    // A file that fits in one read is read first, asking one byte more than the image has: a
    // read that stops at that size has reached the end of a regular file. On a tree of small
    // files this spares a look at the file's status, which costs as much as the read.
    qint64 preread = -1;
    if (size > 0 && size < ChunkSize) {
        preread = readOnce(source.get(), local, size + 1);
        if (preread >= 0 && preread < size) {
            const qint64 more = readUpTo(source.get(), local + preread, size + 1 - preread);
            preread = more < 0 ? -1 : preread + more;
        }
        if (preread != size) {
            const QString failed = readFailed(preread);
            difference(statusMismatch(source.get(), path(), size, where).value_or(failed));
            return;
        }
    } else if (const auto mismatch = statusMismatch(source.get(), path(), size, where)) {
        difference(*mismatch);
        return;
    } else if (size > ChunkSize) {
        // A cold cache reads a large file faster when the kernel knows it is read in order.
        ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    qint64 done = 0;
    for (qsizetype e = 0, count = m_files.extentCount(file); e < count; ++e) {
        const Reader::Extent extent = m_files.extent(file, e);
        const qint64 start = m_reader.offsetOf(extent.block);
        for (qint64 position = 0; position < extent.size;) {
            if (stopRequested())
                return;
            const qint64 length = std::min<qint64>(ChunkSize, extent.size - position);
            // A file read whole at first is compared from its buffer, part after part: a file
            // in several extents has more than one.
            const char* folderBytes = local + done;
            if (preread < 0) {
                const qint64 got = readUpTo(source.get(), local, length);
                if (got != length) {
                    difference(readFailed(got));
                    return;
                }
                folderBytes = local;
            }
            QString error;
            const char* recorded = m_window.bytes(start + position, length, &error);
            if (!recorded) {
                difference(tr("Unreadable in the image: %1 (%2)").arg(path(), error));
                return;
            }
            // memcmp finds a difference fastest; only then is its first byte looked for.
            if (std::memcmp(recorded, folderBytes, size_t(length)) != 0) {
                const qint64 at =
                    std::mismatch(folderBytes, folderBytes + length, recorded).first - folderBytes;
                difference(tr("Different content%1: %2 (first difference at byte %3)")
                               .arg(where, path())
                               .arg(done + at));
                m_contentDiffers = true;
                return;
            }
            position += length;
            done += length;
            if (!joliet) {
                m_report.bytesCompared += length;
                reportProgress();
            }
        }
    }
    if (!joliet)
        ++m_report.filesCompared;
}

void Verification::compareLink(int folder, const QByteArray& path, QByteArrayView name,
                               QByteArrayView imageTarget)
{
    QByteArray target(256, Qt::Uninitialized);
    const QByteArray nameBytes = name.toByteArray();
    for (;;) {
        const ssize_t length =
            ::readlinkat(folder, nameBytes.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            difference(tr("Unreadable: %1 (%2)").arg(displayPath(path), systemErrorText(errno)));
            return;
        }
        // A target that fills the buffer may have been cut: try again with a larger one.
        if (length < target.size() || target.size() >= MaxLinkLength) {
            target.truncate(length);
            break;
        }
        target.resize(target.size() * 2);
    }
    if (recordedLinkTarget(target, m_options.finalLinkSlash) != imageTarget)
        difference(tr("Different link target: %1 (folder: %2, image: %3)")
                       .arg(displayPath(path), QFile::decodeName(target),
                            QFile::decodeName(imageTarget.toByteArray())));
}
