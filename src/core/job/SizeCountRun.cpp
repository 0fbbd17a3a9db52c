#include "job/SizeCountRun.h"

#include "builders/ImageBuilder.h"

#include <utility>

SizeCountRun::SizeCountRun(const ImageBuilder& builder, ConsoleCommand command, QObject* parent)
    : JobRun(parent), m_imageBuilder(builder), m_command(std::move(command))
{}

SizeCountRun::~SizeCountRun() = default;

void SizeCountRun::start()
{
    m_process = std::make_unique<ConsoleProcess>();
    connect(m_process.get(), &ConsoleProcess::finished, this, &SizeCountRun::processFinished);
    m_process->start(m_command);
}

void SizeCountRun::stop()
{
    m_stopped = true;
    if (m_process)
        m_process->kill();
}

void SizeCountRun::abandon()
{
    m_stopped = true;
    m_process.reset(); // kills a count still running
}

void SizeCountRun::processFinished(const ConsoleRunResult& result)
{
    // It goes once its signal has returned; whoever hears of the end may abandon this run.
    m_process.release()->deleteLater();
    m_stopped = m_stopped || result.stopped;
    if (result.succeeded())
        m_blocks = m_imageBuilder.printedBlocks(result.output);
    end();
}
