/*
 * Compares an image with a folder on a worker thread and brings progress and outcome back through
 * queued calls. The worker reads the two atomic flags by pointer, so this object must outlive it.
 * Stopping only raises a flag, while abandoning also joins the thread.
 */
#include "job/VerificationRun.h"

#include <utility>

namespace {

constexpr int ProgressMaximum = 100;

} // namespace

VerificationRun::VerificationRun(Mode mode, QString image, QString folder,
                                 ImageVerifier::Options options, QObject* parent)
    : JobRun(parent), m_mode(mode), m_image(std::move(image)), m_folder(std::move(folder)),
      m_options(std::move(options))
{}

VerificationRun::~VerificationRun()
{
    // Without the flag raised first, the join in m_worker's destructor could last for the whole
    // comparison.
    abandon();
}

void VerificationRun::start()
{
    ImageVerifier::Options options = m_options;
    options.stop = &m_stop;
    // Right behind the builder, a few threads read the next files ahead of it on a cold cache.
    const bool following = m_mode == Mode::FollowingTheBuilder;
    options.imageComplete = following ? &m_imageComplete : nullptr;
    options.readAhead = following;
    options.progress = [this](qint64 compared, qint64 total) {
        // Rounds down: 2 of 3 bytes give 66. A total of 0 gives 100 instead of a division by zero.
        const int percent = total > 0 ? int(compared * ProgressMaximum / total) : ProgressMaximum;
        QMetaObject::invokeMethod(
            this, [this, percent] { emit progressed(percent); }, Qt::QueuedConnection);
    };
    m_worker.start(
        this,
        [image = m_image, folder = m_folder, options] {
            return verifyImage(image, folder, options);
        },
        [this](std::optional<ImageVerifier::Report>&& report, std::exception_ptr error) {
            m_report = std::move(report);
            m_error = error;
            end();
        });
}

void VerificationRun::stop()
{
    // Does not block: the end still comes through the handler passed in start().
    m_stop.store(true);
}

void VerificationRun::abandon()
{
    m_stop.store(true);
    m_worker.wait();
}
