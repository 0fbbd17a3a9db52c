#pragma once

#include <QStringList>
#include <QtGlobal>

// What a verification of an image against its folder found (see ImageVerifier).
struct VerificationReport
{
    bool ok = false;      // finished, and nothing differs
    bool stopped = false; // ended early through the stop flag
    // Short readable lines, paths relative to the folder, in the order met.
    QStringList differences;
    qint64 differenceCount = 0; // listed or not
    qint64 filesCompared = 0;   // regular files whose bytes were compared
    qint64 bytesCompared = 0;
    // Entries whose ISO 9660 name the builder cut (see IsoImageReader::Listing).
    qint64 shortenedIsoNames = 0;
};
