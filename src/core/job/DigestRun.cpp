/*
 * Hashes the image on a worker thread and ends with a digest or an error. Both flags are atomic
 * because the worker reads them while another thread sets them.
 */
#include "job/DigestRun.h"

#include "iso/ImageDigest.h"

#include <utility>

DigestRun::DigestRun(QString image, QObject* parent) : JobRun(parent), m_image(std::move(image))
{}

DigestRun::~DigestRun()
{
    // The worker uses this object's members, so it must end first.
    abandon();
}

void DigestRun::start()
{
    m_worker.start(
        this, [this] { return sha256OfGrowingImage(m_image, m_imageComplete, &m_stop); },
        [this](std::optional<QByteArray>&& digest, std::exception_ptr error) {
            if (digest)
                m_digest = std::move(*digest);
            m_error = error;
            end();
        });
}

void DigestRun::stop()
{
    m_stop.store(true);
}

void DigestRun::abandon()
{
    m_stop.store(true);
    m_worker.wait();
}
