#pragma once

#include "support/RecordedLinkTarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

// What a verification of an image against its folder is told (see ImageVerifier).
struct VerificationOptions
{
    // The Joliet name the builder is expected to give a local name (a folder's, when isFolder);
    // when empty, the local name read as UTF-8.
    std::function<QString(QByteArrayView localName, bool isFolder)> jolietNameOf;
    // False: links, FIFOs, sockets and devices are expected in the Rock Ridge tree alone, not
    // as empty files in the Joliet tree too.
    bool jolietHoldsSpecialFiles = true;
    // What the builder did with a link target's final '/'.
    FinalLinkSlash finalLinkSlash = FinalLinkSlash::Dropped;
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
