#pragma once

#include "iso/ImageVerifier.h"
#include "job/JobRun.h"
#include "support/BackgroundTask.h"

#include <atomic>
#include <exception>
#include <optional>

// The comparison of the image with the folder on a worker thread: following the builder as the
// image grows (until told that the image is complete), or reading back a finished image. Its
// progress goes out as a percentage; it ends with the verifier's report, or the error that
// ended it.
class VerificationRun : public JobRun
{
    Q_OBJECT

public:
    enum class Mode
    {
        FollowingTheBuilder, // the image grows until imageComplete()
        ReadBack,            // the image is whole
    };
    VerificationRun(Mode mode, QString image, QString folder, ImageVerifier::Options options,
                    QObject* parent = nullptr);
    ~VerificationRun() override;

    void start() override;
    void stop() override;
    void abandon() override;

    // The builder has written the whole image: what is not there yet never comes.
    void imageComplete() { m_imageComplete.store(true); }
    Mode mode() const { return m_mode; }

    // Of an ended run: the report, unless an error ended it (error() then).
    const std::optional<ImageVerifier::Report>& report() const { return m_report; }
    std::exception_ptr error() const { return m_error; }
    // Whether it found the image other than the folder (not merely stopped before the end).
    bool foundDifferences() const { return m_report && !m_report->ok && !m_report->stopped; }

signals:
    void progressed(int percent);

private:
    Mode m_mode;
    QString m_image;
    QString m_folder;
    ImageVerifier::Options m_options;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_imageComplete{false};
    std::optional<ImageVerifier::Report> m_report;
    std::exception_ptr m_error;
    BackgroundTask m_worker;
};
