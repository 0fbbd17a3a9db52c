#pragma once

#include "builder/ConsoleProcess.h"
#include "job/JobRun.h"

#include <memory>
#include <optional>

class ImageBuilder;

// The builder run once to count the image's blocks, writing nothing: whether the image fits
// where the room looks tight.
class SizeCountRun : public JobRun
{
    Q_OBJECT

public:
    SizeCountRun(const ImageBuilder& builder, ConsoleCommand command, QObject* parent = nullptr);
    ~SizeCountRun() override;

    void start() override;
    void stop() override;
    void abandon() override;

    // The count, when the builder gave one.
    const std::optional<qint64>& blocks() const { return m_blocks; }
    bool stopped() const { return m_stopped; }

private:
    void processFinished(const ConsoleRunResult& result);

    const ImageBuilder& m_imageBuilder;
    ConsoleCommand m_command;
    std::unique_ptr<ConsoleProcess> m_process;
    std::optional<qint64> m_blocks;
    bool m_stopped = false;
};
