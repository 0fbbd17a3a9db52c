#include "ImageVerifier.h"

#include "FileDescriptor.h"
#include "IsoImageReader.h"
#include "SystemError.h"
#include "ThreadPriority.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Reader = IsoImageReader;
using Directory = IsoImageReader::Directory;
using Clock = std::chrono::steady_clock;

constexpr qint64 ChunkSize = qint64(1) << 20;
constexpr auto ProgressInterval = std::chrono::milliseconds(50);
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
constexpr qsizetype MaxLinkLength = 65536;

struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string_view stringView(QByteArrayView view)
{
    return {view.data(), size_t(view.size())};
}

QString displayPath(QByteArrayView path)
{
    return path.isEmpty() ? QStringLiteral(".") : QFile::decodeName(path.toByteArray());
}

QByteArray childPath(const QByteArray& parent, QByteArrayView name)
{
    return parent.isEmpty() ? name.toByteArray() : parent + '/' + name.toByteArray();
}

EntryKind kindOfDirent(int folder, const dirent& entry)
{
    if (const EntryKind kind = entryKindOfType(entry.d_type); kind != EntryKind::Unknown)
        return kind;
    struct stat status
    {};
    if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Unknown;
    return entryKindOfMode(status.st_mode);
}

// One folder on disk, 8 bytes an entry besides the names.
struct DiskEntry
{
    quint32 nameOffset = 0;
    quint16 nameLength = 0;
    EntryKind kind = EntryKind::Unknown;
};

struct DiskListing
{
    QByteArray names;
    std::vector<DiskEntry> entries;
    int error = 0;

    QByteArrayView name(const DiskEntry& entry) const
    {
        return QByteArrayView(names).sliced(entry.nameOffset, entry.nameLength);
    }
};

// The folder's entries sorted by name bytes, as the image's listing will be, for one merge.
DiskListing listFolder(int folder)
{
    DiskListing listing;
    // fdopendir takes the descriptor over: the frame keeps its own for opening entries.
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<DIR, DirCloser> dir(own >= 0 ? ::fdopendir(own) : nullptr);
    if (!dir) {
        listing.error = errno;
        if (own >= 0)
            ::close(own);
        return listing;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            listing.error = errno;
            break;
        }
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        listing.entries.push_back(
            {quint32(listing.names.size()), quint16(name.size()), kindOfDirent(folder, *entry)});
        listing.names.append(name);
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [&listing](const DiskEntry& a, const DiskEntry& b) {
                  return stringView(listing.name(a)) < stringView(listing.name(b));
              });
    return listing;
}

// A folder whose subfolders wait to be compared; only the folders on the current path are held.
struct Frame
{
    struct Subfolder
    {
        quint32 nameOffset = 0;
        quint16 nameLength = 0;
        bool hasJoliet = false;
        Directory primary;
        Directory joliet;
    };

    FileDescriptor fd;
    QByteArray path;
    QByteArray names;
    std::vector<Subfolder> subfolders;
    size_t next = 0;

    QByteArrayView name(const Subfolder& subfolder) const
    {
        return QByteArrayView(names).sliced(subfolder.nameOffset, subfolder.nameLength);
    }
};

// The image bytes last read, so that small files stored side by side cost one read together.
class ImageWindow
{
public:
    explicit ImageWindow(const Reader& reader)
        : m_reader(reader), m_data(std::make_unique<char[]>(ChunkSize))
    {}

    // length is at most ChunkSize; limit is where reading ahead stops being useful.
    const char* bytes(qint64 offset, qint64 length, qint64 limit, QString* error)
    {
        if (offset >= m_start && offset + length <= m_start + m_size)
            return m_data.get() + (offset - m_start);
        const qint64 fileSize = m_reader.volume().fileSize;
        const qint64 wanted = std::clamp(std::min(limit, fileSize) - offset, length, ChunkSize);
        m_start = -1;
        if (!m_reader.read(offset, m_data.get(), wanted, error))
            return nullptr;
        m_start = offset;
        m_size = wanted;
        return m_data.get();
    }

private:
    const Reader& m_reader;
    std::unique_ptr<char[]> m_data;
    qint64 m_start = -1;
    qint64 m_size = 0;
};

class Verification
{
public:
    Verification(const ImageVerifier::Options& options, ImageVerifier::Report& report)
        : m_options(options), m_report(report), m_window(m_reader),
          m_fileBuffer(std::make_unique<char[]>(ChunkSize))
    {}

    void run(const QString& imagePath, const QString& folderPath);

private:
    void compareFolder(Frame& frame, Directory primary, std::optional<Directory> joliet);
    void compareJoliet(Frame& frame, Directory joliet, const Reader::Listing& image,
                       const std::vector<bool>& matched, const QByteArrayList& otherLocalNames);
    void compareFile(int folder, const QByteArray& path, const Reader::Listing& image,
                     const Reader::Entry& entry, qint64 readAheadLimit, bool joliet);
    void compareLink(int folder, const QByteArray& path, QByteArrayView name,
                     QByteArrayView imageTarget);
    void difference(const QString& line);
    bool leftOut(const QByteArray& path) const { return m_options.leftOut.contains(path); }
    QString jolietNameOf(QByteArrayView localName) const
    {
        return m_options.jolietNameOf ? m_options.jolietNameOf(localName)
                                      : QString::fromUtf8(localName);
    }
    bool stopRequested()
    {
        if (m_options.stop && m_options.stop->load(std::memory_order_relaxed))
            m_report.stopped = true;
        return m_report.stopped;
    }
    void reportProgress(bool final = false);

    const ImageVerifier::Options& m_options;
    ImageVerifier::Report& m_report;
    Reader m_reader;
    std::optional<Reader::Visits> m_primaryVisits;
    std::optional<Reader::Visits> m_jolietVisits;
    ImageWindow m_window;
    std::unique_ptr<char[]> m_fileBuffer;
    qint64 m_totalBytes = 0;
    Clock::time_point m_lastProgress;
};

// Every difference is counted; only the first lines are kept, so a wholly different image
// costs no more memory than a right one.
void Verification::difference(const QString& line)
{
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
    if (!m_reader.open(imagePath)) {
        difference(QStringLiteral("Cannot read the image: %1").arg(m_reader.error()));
        return;
    }
    const Reader::Volume& volume = m_reader.volume();
    if (volume.recordedSize != volume.fileSize)
        difference(QStringLiteral("Wrong image size: the image says %1 bytes, the file has %2")
                       .arg(volume.recordedSize)
                       .arg(volume.fileSize));
    if (!volume.hasJoliet)
        difference(QStringLiteral("The image has no Joliet tree"));
    if (!volume.hasRockRidge) {
        difference(QStringLiteral("The image has no Rock Ridge records"));
        return;
    }

    // Entries are opened relative to their folder's descriptor: no path grows with the depth,
    // and a folder swapped for a link below the root is not followed.
    Frame root;
    root.fd = FileDescriptor(::open(QFile::encodeName(folderPath).constData(), FolderFlags));
    if (!root.fd) {
        difference(QStringLiteral("Cannot open the folder: %1").arg(systemErrorText(errno)));
        return;
    }

    if (m_options.progress) {
        // The total to compare comes from the image's folders alone, a small part of its size.
        m_reader.walk(Reader::Tree::Primary, Reader::Layout::Resolved,
                      [this](const QByteArray&, const Reader::Listing& listing) {
                          for (const Reader::Entry& entry : listing.entries)
                              if (entry.kind == EntryKind::RegularFile)
                                  m_totalBytes += listing.dataSize(entry);
                          return !stopRequested();
                      });
        m_lastProgress = Clock::now();
        m_options.progress(0, m_totalBytes);
    }

    m_primaryVisits.emplace(m_reader.newVisits());
    m_jolietVisits.emplace(m_reader.newVisits());
    std::vector<Frame> stack;
    compareFolder(root, volume.primaryRoot,
                  volume.hasJoliet ? std::optional(volume.jolietRoot) : std::nullopt);
    stack.push_back(std::move(root));
    // Depth first with an explicit stack: only the folders on the current path are held.
    while (!stack.empty() && !stopRequested()) {
        Frame& top = stack.back();
        if (top.next == top.subfolders.size()) {
            stack.pop_back();
            continue;
        }
        const Frame::Subfolder subfolder = top.subfolders[top.next++];
        Frame child;
        child.path = childPath(top.path, top.name(subfolder));
        child.fd = FileDescriptor(::openat(
            top.fd.get(), top.name(subfolder).toByteArray().constData(), FolderFlags | O_NOFOLLOW));
        if (!child.fd) {
            difference(QStringLiteral("Unreadable folder: %1 (%2)")
                           .arg(displayPath(child.path), systemErrorText(errno)));
            continue;
        }
        compareFolder(child, subfolder.primary,
                      subfolder.hasJoliet ? std::optional(subfolder.joliet) : std::nullopt);
        if (!child.subfolders.empty())
            stack.push_back(std::move(child));
    }
    reportProgress(true);
}

void Verification::compareFolder(Frame& frame, Directory primary, std::optional<Directory> joliet)
{
    // Freed before the Joliet tree is listed: no more than two listings of a folder at once.
    auto disk = std::make_unique<DiskListing>(listFolder(frame.fd.get()));
    if (disk->error != 0) {
        difference(QStringLiteral("Unreadable folder: %1 (%2)")
                       .arg(displayPath(frame.path), systemErrorText(disk->error)));
        return;
    }
    Reader::Listing image =
        m_reader.list(primary, Reader::Tree::Primary, Reader::Layout::Resolved, &*m_primaryVisits);
    if (!image.ok()) {
        difference(QStringLiteral("Unreadable folder in the image: %1 (%2)")
                       .arg(displayPath(frame.path), image.error));
        return;
    }
    image.sortByName();

    // Walk both sorted listings side by side; files are compared afterwards in image order.
    std::vector<quint32> files;
    // The image entries found on disk with the same kind, and the local names that are not in
    // the image: both are needed again for the Joliet tree.
    std::vector<bool> matched(image.entries.size());
    QByteArrayList otherLocalNames;
    const bool anyLeftOut = !m_options.leftOut.isEmpty();
    size_t d = 0;
    size_t i = 0;
    while (d < disk->entries.size() || i < image.entries.size()) {
        if (stopRequested())
            return;
        const DiskEntry* local = d < disk->entries.size() ? &disk->entries[d] : nullptr;
        const Reader::Entry* recorded = i < image.entries.size() ? &image.entries[i] : nullptr;
        const int order =
            !local      ? 1
            : !recorded ? -1
                        : stringView(disk->name(*local)).compare(stringView(image.name(*recorded)));
        const QByteArrayView name = order <= 0 ? disk->name(*local) : image.name(*recorded);
        if (order >= 0) {
            ++i;
            if (i < image.entries.size() && image.name(image.entries[i]) == name) {
                difference(QStringLiteral("Twice in the image: %1")
                               .arg(displayPath(childPath(frame.path, name))));
                while (i < image.entries.size() && image.name(image.entries[i]) == name)
                    ++i;
            }
        }
        if (order <= 0)
            ++d;
        if (order < 0)
            otherLocalNames.append(name.toByteArray());
        // Left out on purpose: whatever the image holds there is fine, and a left-out folder is
        // not entered.
        if (anyLeftOut && leftOut(childPath(frame.path, name)))
            continue;
        if (order < 0) {
            difference(QStringLiteral("Missing from the image: %1")
                           .arg(displayPath(childPath(frame.path, name))));
            continue;
        }
        if (order > 0) {
            difference(QStringLiteral("Not in the folder: %1")
                           .arg(displayPath(childPath(frame.path, name))));
            continue;
        }
        if (local->kind != recorded->kind) {
            difference(QStringLiteral("Different kind: %1 (folder: %2, image: %3)")
                           .arg(displayPath(childPath(frame.path, name)),
                                entryKindName(local->kind), entryKindName(recorded->kind)));
            continue;
        }
        matched[size_t(recorded - image.entries.data())] = true;
        switch (local->kind) {
        case EntryKind::RegularFile:
            files.push_back(quint32(recorded - image.entries.data()));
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

    std::sort(files.begin(), files.end(), [&image](quint32 a, quint32 b) {
        return image.entries[a].block < image.entries[b].block;
    });
    // Reading ahead pays while it stays within this folder's files, which the builder stores
    // together.
    qint64 readAheadLimit = 0;
    for (const quint32 index : files)
        readAheadLimit = std::max(readAheadLimit, m_reader.offsetOf(image.entries[index].block) +
                                                      image.entries[index].size);
    for (const quint32 index : files) {
        if (stopRequested())
            return;
        const Reader::Entry& entry = image.entries[index];
        compareFile(frame.fd.get(), childPath(frame.path, image.name(entry)), image, entry,
                    readAheadLimit, false);
    }

    if (joliet)
        compareJoliet(frame, *joliet, image, matched, otherLocalNames);
}

void Verification::compareJoliet(Frame& frame, Directory joliet, const Reader::Listing& image,
                                 const std::vector<bool>& matched,
                                 const QByteArrayList& otherLocalNames)
{
    Reader::Listing tree =
        m_reader.list(joliet, Reader::Tree::Joliet, Reader::Layout::Resolved, &*m_jolietVisits);
    if (!tree.ok()) {
        difference(QStringLiteral("Unreadable Joliet folder in the image: %1 (%2)")
                       .arg(displayPath(frame.path), tree.error));
        return;
    }
    tree.sortByName();
    // Joliet entries that some name of the folder or of the image explains; the rest are extra.
    std::vector<bool> accounted(tree.entries.size());
    const auto folderText = displayPath(frame.path);
    for (size_t j = 1; j < tree.entries.size(); ++j) {
        if (tree.name(tree.entries[j]) == tree.name(tree.entries[j - 1]))
            difference(QStringLiteral("Joliet name twice in %1: \"%2\"")
                           .arg(folderText, Reader::jolietName(tree.name(tree.entries[j]))));
    }
    const auto lookUp = [&](QByteArrayView name, QString* expected) -> const Reader::Entry* {
        *expected = jolietNameOf(name);
        const Reader::Entry* found = tree.find(Reader::jolietBytes(*expected));
        if (found) {
            const size_t index = size_t(found - tree.entries.data());
            if (accounted[index])
                difference(QStringLiteral("Joliet name expected twice in %1: \"%2\"")
                               .arg(folderText, *expected));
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
        const Reader::Entry* found = lookUp(name, &expected);
        if (!matched[k])
            continue;
        const EntryKind kind = recorded.kind;
        Frame::Subfolder* subfolder = nullptr;
        if (kind == EntryKind::Folder && nextSubfolder < frame.subfolders.size() &&
            frame.name(frame.subfolders[nextSubfolder]) == name)
            subfolder = &frame.subfolders[nextSubfolder++];
        const QByteArray path = childPath(frame.path, name);
        if (!found) {
            difference(QStringLiteral("Missing from the Joliet tree: %1 (expected as \"%2\")")
                           .arg(displayPath(path), expected));
            continue;
        }
        const bool isFolder = found->flags & Reader::Entry::DirectoryRecord;
        if (kind == EntryKind::Folder) {
            if (!isFolder)
                difference(
                    QStringLiteral("Not a folder in the Joliet tree: %1").arg(displayPath(path)));
            else if (subfolder) {
                subfolder->hasJoliet = true;
                subfolder->joliet = tree.directory(*found);
            }
        } else if (isFolder) {
            difference(QStringLiteral("A folder in the Joliet tree: %1 (folder: %2)")
                           .arg(displayPath(path), entryKindName(kind)));
        } else if (kind == EntryKind::RegularFile) {
            const qsizetype count = tree.extentCount(*found);
            bool sameData = count == image.extentCount(recorded);
            for (qsizetype e = 0; sameData && e < count; ++e)
                sameData = tree.extent(*found, e) == image.extent(recorded, e);
            if (!sameData) {
                // Not how the builder writes it, but the bytes may still be right.
                compareFile(frame.fd.get(), path, tree, *found,
                            m_reader.offsetOf(found->block) + found->size, true);
            }
        } else if (tree.dataSize(*found) != 0) {
            difference(QStringLiteral("Not an empty file in the Joliet tree: %1 (folder: %2)")
                           .arg(displayPath(path), entryKindName(kind)));
        }
    }
    for (const QByteArray& name : otherLocalNames)
        lookUp(name, &expected);
    for (size_t j = 0; j < tree.entries.size(); ++j) {
        if (!accounted[j])
            difference(
                QStringLiteral("Not in the folder, in the Joliet tree: %1")
                    .arg(displayPath(childPath(
                        frame.path, Reader::jolietName(tree.name(tree.entries[j])).toUtf8()))));
    }
}

void Verification::compareFile(int folder, const QByteArray& path, const Reader::Listing& image,
                               const Reader::Entry& entry, qint64 readAheadLimit, bool joliet)
{
    const QString where = joliet ? QStringLiteral(" in the Joliet tree") : QString();
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    // Not blocking: a FIFO put where the file was must not stall the verification.
    const FileDescriptor file(::openat(folder, name.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status
    {};
    if (!file || ::fstat(file.get(), &status) != 0) {
        difference(
            QStringLiteral("Unreadable: %1 (%2)").arg(displayPath(path), systemErrorText(errno)));
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        difference(QStringLiteral("Different kind: %1 (folder: %2, image: file)")
                       .arg(displayPath(path), entryKindName(entryKindOfMode(status.st_mode))));
        return;
    }
    const qint64 size = image.dataSize(entry);
    if (status.st_size != size) {
        difference(QStringLiteral("Different size%1: %2 (folder: %3 bytes, image: %4 bytes)")
                       .arg(where, displayPath(path))
                       .arg(status.st_size)
                       .arg(size));
        return;
    }
    // A cold cache reads a large file faster when the kernel knows it is read in order.
    if (size > ChunkSize)
        ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    qint64 done = 0;
    for (qsizetype e = 0, count = image.extentCount(entry); e < count; ++e) {
        const Reader::Extent extent = image.extent(entry, e);
        const qint64 start = m_reader.offsetOf(extent.block);
        for (qint64 position = 0; position < extent.size;) {
            if (stopRequested())
                return;
            const qint64 length = std::min<qint64>(ChunkSize, extent.size - position);
            for (qint64 got = 0; got < length;) {
                const ssize_t n =
                    ::read(file.get(), m_fileBuffer.get() + got, size_t(length - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    difference(n < 0 ? QStringLiteral("Unreadable: %1 (%2)")
                                           .arg(displayPath(path), systemErrorText(errno))
                                     : QStringLiteral("Changed while being compared: %1")
                                           .arg(displayPath(path)));
                    return;
                }
                got += n;
            }
            QString error;
            const char* recorded = m_window.bytes(
                start + position, length, std::max(readAheadLimit, start + extent.size), &error);
            if (!recorded) {
                difference(QStringLiteral("Unreadable in the image: %1 (%2)")
                               .arg(displayPath(path), error));
                return;
            }
            // memcmp finds a difference fastest; only then is its first byte looked for.
            if (std::memcmp(recorded, m_fileBuffer.get(), size_t(length)) != 0) {
                const char* local = m_fileBuffer.get();
                const qint64 at = std::mismatch(local, local + length, recorded).first - local;
                difference(QStringLiteral("Different content%1: %2 (first difference at byte %3)")
                               .arg(where, displayPath(path))
                               .arg(done + at));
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
            difference(QStringLiteral("Unreadable: %1 (%2)")
                           .arg(displayPath(path), systemErrorText(errno)));
            return;
        }
        // A target that fills the buffer may have been cut: try again with a larger one.
        if (length < target.size() || target.size() >= MaxLinkLength) {
            target.truncate(length);
            break;
        }
        target.resize(target.size() * 2);
    }
    // The builder drops the final '/' of a target: "sub/" is recorded as "sub".
    const auto trimmed = [](QByteArrayView text) {
        while (text.size() > 1 && text.endsWith('/'))
            text.chop(1);
        return text;
    };
    if (trimmed(target) != trimmed(imageTarget))
        difference(QStringLiteral("Different link target: %1 (folder: %2, image: %3)")
                       .arg(displayPath(path), QFile::decodeName(target),
                            QFile::decodeName(imageTarget.toByteArray())));
}

} // namespace

ImageVerifier::ImageVerifier(Options options) : m_options(std::move(options))
{}

ImageVerifier::Report ImageVerifier::verify(const QString& imagePath,
                                            const QString& folderPath) const
{
    runAtBackgroundPriority();
    Report report;
    Verification(m_options, report).run(imagePath, folderPath);
    report.ok = !report.stopped && report.differenceCount == 0;
    return report;
}

ImageVerifier::Report verifyImage(const QString& imagePath, const QString& folderPath,
                                  const ImageVerifier::Options& options)
{
    return ImageVerifier(options).verify(imagePath, folderPath);
}
