/*
 * Words the build's progress by its current step and writes it to a C stream. setStep() only
 * stores the step; the next show() takes its text from stepText() and either redraws the terminal
 * line or logs a newly reached mark. clear() must run before other output shares the terminal.
 */
#include "app/cli/ProgressLine.h"

#include "job/BuildOutcomeText.h"

ProgressLine::ProgressLine(std::FILE* stream, bool terminal)
    : m_stream(stream), m_terminal(terminal)
{}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::setStep(BuildStep step)
{
    m_step = step;
}

void ProgressLine::show(const BuildProgress& progress)
{
    const QString text = stepText(progress);
    if (m_terminal) {
        if (text == m_lastText)
            return;
        m_lastText = text;
        // Back to the line's start, the rest of the old line erased.
        write(QStringLiteral("\r") + text + QStringLiteral("\x1b[K"));
        m_lineShown = true;
        return;
    }
    if (progress.busy)
        return;
    // Integer division rounds down: 47 / 10 * 10 gives 40, so once 40 is logged, 47 is skipped and
    // 52 logs as mark 50.
    const int mark = progress.percent / LoggedStep * LoggedStep;
    // A new step logs its first figure even below the previous step's mark.
    if (m_step == m_lastLoggedStep && mark <= m_lastLogged)
        return;
    m_lastLogged = mark;
    m_lastLoggedStep = m_step;
    write(text + QLatin1Char('\n'));
}

void ProgressLine::clear()
{
    // Only the terminal branch sets this, so a log never receives escape codes.
    if (!m_lineShown)
        return;
    write(QStringLiteral("\r\x1b[K"));
    m_lineShown = false;
    // Without this, show() would skip an unchanged text and leave the line blank.
    m_lastText.clear();
}

QString ProgressLine::stepText(const BuildProgress& progress) const
{
    switch (m_step) {
    case BuildStep::Checking:
        return tr("Checking the folder…");
    case BuildStep::Asking:
        return {};
    case BuildStep::Building:
        return progress.busy ? tr("Building the image…")
                             : tr("Building: %1").arg(progressText(progress));
    case BuildStep::Verifying:
        return progress.busy ? tr("Verifying the image…")
                             : tr("Verifying: %1").arg(progressText(progress));
    }
    return {};
}

QString ProgressLine::progressText(const BuildProgress& progress)
{
    // A message of the program's, not the window's French progress bar text.
    const QString shown = QStringLiteral("%1 %").arg(progress.percent);
    if (!progress.estimatedFinish)
        return shown;
    return tr("%1 — finish expected at %2").arg(shown, finishTimeText(*progress.estimatedFinish));
}

void ProgressLine::write(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
}
