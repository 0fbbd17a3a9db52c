#pragma once

#include "job/BuildOutcome.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

// The build's progress on standard error, in the form that suits where it goes: on a terminal
// one line that rewrites itself (the percentage and the builder's estimate of the finish); to a
// file or a pipe, a line each time the figure passes a multiple of LoggedStep.
class ProgressLine
{
    Q_DECLARE_TR_FUNCTIONS(ProgressLine)

public:
    static constexpr int LoggedStep = 10;

    ProgressLine(std::FILE* stream, bool terminal);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void setStep(BuildStep step);
    void show(const BuildProgress& progress);
    // Ends a rewritten line before other text goes to the stream.
    void clear();

private:
    QString stepText(const BuildProgress& progress) const;
    static QString progressText(const BuildProgress& progress);
    void write(const QString& text);

    std::FILE* m_stream;
    bool m_terminal;
    BuildStep m_step = BuildStep::Checking;
    bool m_lineShown = false;
    int m_lastLogged = -1;
    BuildStep m_lastLoggedStep = BuildStep::Checking;
    QString m_lastText;
};
