#pragma once

#include "iso/VerificationOptions.h"
#include "iso/VerificationReport.h"

#include <QCoreApplication>
#include <QString>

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
    using Options = VerificationOptions;
    using Report = VerificationReport;

    ImageVerifier();
    explicit ImageVerifier(Options options);

    Report verify(const QString& imagePath, const QString& folderPath) const;

private:
    Options m_options;
};

ImageVerifier::Report verifyImage(const QString& imagePath, const QString& folderPath,
                                  const ImageVerifier::Options& options = {});
