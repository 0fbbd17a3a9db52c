#pragma once

#include "iso/FolderFrame.h"
#include "iso/GrowingFile.h"
#include "iso/ImageFileList.h"
#include "iso/ImageWindow.h"
#include "iso/IsoImageReader.h"
#include "iso/VerificationOptions.h"
#include "iso/VerificationReport.h"
#include "support/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class ReadAhead;

// One pass of the verification over an image and its folder: the folders first, then the files
// in the order of their data. Followed while the builder writes the image, it says whether the
// final file needs reading back.
class Verification
{
    // Its findings are the verifier's, in the user's language.
    Q_DECLARE_TR_FUNCTIONS(ImageVerifier)

public:
    // growing: follow the image while its writer writes it.
    Verification(const VerificationOptions& options, VerificationReport& report,
                 const QString& imagePath, bool growing)
        : m_options(options), m_report(report),
          m_growing(growing
                        ? std::make_unique<GrowingFile>(imagePath, *options.imageComplete,
                                                        options.stop, GrowingFile::Pages::Flushed)
                        : nullptr),
          m_window(m_reader, m_growing.get()),
          m_fileBuffer(std::make_unique_for_overwrite<char[]>(ImageWindow::ChunkSize))
    {}

    void run(const QString& imagePath, const QString& folderPath);
    // The image followed as it grew turned out shorter or longer than it says: its report is
    // that of a read-back of the final file.
    bool needsReadBack() const
    {
        return m_growing && !m_report.stopped &&
               (m_growing->endedShort() || m_wrongSize || m_folderChanged);
    }

private:
    // A name of the folder that is not in the image, kept for the Joliet tree's account.
    struct LocalName
    {
        QByteArray name;
        EntryKind kind = EntryKind::Unknown;
    };

    void compareAll(const QString& imagePath, const QString& folderPath);
    // Returns the root's descriptor.
    FileDescriptor compareTree(FolderFrame root);
    void compareFolder(FolderFrame& frame, IsoImageReader::Directory primary,
                       std::optional<IsoImageReader::Directory> joliet);
    void compareJoliet(FolderFrame& frame, IsoImageReader::Directory joliet,
                       const IsoImageReader::Listing& image, const std::vector<bool>& matched,
                       const std::vector<LocalName>& otherLocalNames);
    bool addFile(quint32 folder, QByteArrayView name, const IsoImageReader::Listing& listing,
                 const IsoImageReader::Entry& entry, quint8 flags);
    void compareFiles(int root);
    std::unique_ptr<ReadAhead> startReadAhead(int root);
    void compareFile(int folder, const ImageFileList::File& file);
    std::optional<QString> statusMismatch(int fd, const QString& path, qint64 size,
                                          const QString& where) const;
    void compareLink(int folder, const QByteArray& path, QByteArrayView name,
                     QByteArrayView imageTarget);
    void difference(const QString& line);
    bool leftOut(const QByteArray& path) const { return m_options.leftOut.contains(path); }
    QString jolietNameOf(QByteArrayView localName, EntryKind kind) const
    {
        return m_options.jolietNameOf ? m_options.jolietNameOf(localName, kind == EntryKind::Folder)
                                      : QString::fromUtf8(localName);
    }
    bool inJolietTree(EntryKind kind) const
    {
        return m_options.jolietHoldsSpecialFiles || kind == EntryKind::RegularFile ||
               kind == EntryKind::Folder;
    }
    // Also true once a wait for the growing image ended early, and once a file's content
    // differed while the builder writes: that difference fails the build whatever follows
    // (a read-back happens only for an image without one), so nobody waits for the builder
    // to finish an image already wrong, such as one whose data it wrote at other blocks
    // than its records say.
    bool stopRequested()
    {
        if ((m_options.stop && m_options.stop->load(std::memory_order_relaxed)) ||
            (m_growing && m_growing->stopped()))
            m_report.stopped = true;
        return m_report.stopped || (m_growing && (m_growing->endedShort() || m_contentDiffers));
    }
    void reportProgress(bool final = false);

    const VerificationOptions& m_options;
    VerificationReport& m_report;
    std::unique_ptr<GrowingFile> m_growing;
    bool m_wrongSize = false;
    bool m_contentDiffers = false;
    // A file compared while the builder wrote may have changed after its comparison.
    bool m_folderChanged = false;
    IsoImageReader m_reader;
    std::optional<IsoImageReader::Visits> m_primaryVisits;
    std::optional<IsoImageReader::Visits> m_jolietVisits;
    ImageFileList m_files;
    // The file being compared, which the read-ahead threads follow.
    std::atomic<qsizetype> m_position = 0;
    QSet<quint32> m_unreadableFolders;
    bool m_filesLeftOut = false;
    ImageWindow m_window;
    std::unique_ptr<char[]> m_fileBuffer;
    qint64 m_totalBytes = 0;
    std::chrono::steady_clock::time_point m_lastProgress;
};
