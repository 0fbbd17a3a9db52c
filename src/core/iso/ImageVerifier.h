#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>

// Compares an image with the folder it was made from, as the folder is now on disk: the
// volume's size, every entry of the Rock Ridge tree (names as raw bytes, kinds, link targets,
// file sizes and every byte of every file) and the Joliet tree's names and files. The image
// may be one being written at the same time (see Options::imageComplete).
// The folders are compared first, one at a time; the files' bytes then, in the order of their
// data in the image, from a list of about 20 bytes a file besides its name. It can run on a
// worker thread over any tree; it needs no event loop. An image followed as it was written
// is read back once more whenever the folder changed meanwhile.
class ImageVerifier
{
    Q_DECLARE_TR_FUNCTIONS(ImageVerifier)

public:
    struct Options
    {
        // The Joliet name the builder is expected to give a local name; when empty, the local
        // name read as UTF-8.
        std::function<QString(QByteArrayView localName)> jolietNameOf;
        // Paths relative to the folder ('/'-separated raw bytes) that the user agreed to leave
        // out of the image: whatever the image holds there, they are no difference. A folder's
        // path covers everything below it.
        QSet<QByteArray> leftOut;
        // Checked between files and between chunks of a file; once set, the verification ends.
        const std::atomic<bool>* stop = nullptr;
        // Bytes compared so far and the total to compare; called on the verifying thread, at
        // most about 20 times a second and once at the end.
        std::function<void(qint64 comparedBytes, qint64 totalBytes)> progress;
        // Difference lines kept in the report; the others are only counted.
        int maxListedDifferences = 200;
        // Null: the image at imagePath is complete. Otherwise another process is writing it
        // now, from its start to its end, and sets the flag once it is done: the file may not
        // exist yet, and every read of bytes not yet written waits for them (or for the flag,
        // after which a short file is a wrong image, or for the stop flag). The files are
        // compared in the order of their data, right behind the writer.
        const std::atomic<bool>* imageComplete = nullptr;
        // Hints the kernel to read the next files of the folder on a few threads, ahead of the
        // builder and of the comparison: on a cold cache their reads then wait less.
        bool readAhead = true;
    };

    struct Report
    {
        bool ok = false;      // finished, and nothing differs
        bool stopped = false; // ended early through the stop flag
        // Short readable lines, paths relative to the folder, in the order met.
        QStringList differences;
        qint64 differenceCount = 0; // listed or not
        qint64 filesCompared = 0;   // regular files whose bytes were compared
        qint64 bytesCompared = 0;
    };

    ImageVerifier();
    explicit ImageVerifier(Options options);

    Report verify(const QString& imagePath, const QString& folderPath) const;

private:
    Options m_options;
};

ImageVerifier::Report verifyImage(const QString& imagePath, const QString& folderPath,
                                  const ImageVerifier::Options& options = {});
