#include "iso/ImageVerifier.h"

#include "iso/Verification.h"
#include "support/ThreadPriority.h"

#include <utility>

ImageVerifier::ImageVerifier(Options options) : m_options(std::move(options))
{}

ImageVerifier::Report ImageVerifier::verify(const QString& imagePath,
                                            const QString& folderPath) const
{
    runAtBackgroundPriority();
    Report report;
    if (m_options.imageComplete) {
        Verification growing(m_options, report, imagePath, true);
        growing.run(imagePath, folderPath);
        if (!growing.needsReadBack()) {
            report.ok = !report.stopped && report.differenceCount == 0;
            return report;
        }
        // An image that ended early or grew too long: its final file is read back whole,
        // so that the report is the same as after the build.
        report = {};
    }
    Verification(m_options, report, imagePath, false).run(imagePath, folderPath);
    report.ok = !report.stopped && report.differenceCount == 0;
    return report;
}

ImageVerifier::Report verifyImage(const QString& imagePath, const QString& folderPath,
                                  const ImageVerifier::Options& options)
{
    return ImageVerifier(options).verify(imagePath, folderPath);
}
