#pragma once

#include "job/JobRun.h"
#include "support/BackgroundTask.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>

// The image's SHA-256 on a worker thread of its own, reading the image right behind the builder
// as it grows (until told that the image is complete), beside the verification. It ends with the
// digest, or the error that ended it; stopped, with neither.
class DigestRun : public JobRun
{
    Q_OBJECT

public:
    explicit DigestRun(QString image, QObject* parent = nullptr);
    ~DigestRun() override;

    void start() override;
    void stop() override;
    void abandon() override;

    // The builder has written the whole image: what is not there yet never comes.
    void imageComplete() { m_imageComplete.store(true); }

    // Of an ended run: 64 lower-case hex digits; empty when stopped or failed (error() then).
    const QByteArray& digest() const { return m_digest; }
    std::exception_ptr error() const { return m_error; }

private:
    QString m_image;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_imageComplete{false};
    QByteArray m_digest;
    std::exception_ptr m_error;
    BackgroundTask m_worker;
};
