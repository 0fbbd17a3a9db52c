#pragma once

#include <QtGlobal>

#include <deque>
#include <optional>

// When the builder will be done, from its progress reports alone, the same way for either
// builder: genisoimage reports a few hundred times a build, xorriso once a second and gives its
// own estimate on only some of those lines. The rate is the progress over the last seconds
// (the builder speeds up and slows down with the files and the page cache), and the finish it
// gives is smoothed over a few seconds so that the time shown does not jump back and forth
// with each report.
class FinishEstimate
{
public:
    // A report, in milliseconds since the builder started, of the share done, in hundredths of
    // a percent. Times go forward; a share lower than the last one is taken as the last one.
    void addProgress(qint64 elapsedMs, int percentHundredths);

    // The milliseconds since the builder started at which it should be done, once two reports
    // showed some progress between them.
    std::optional<qint64> finishMs() const { return m_finishMs; }

private:
    struct Sample
    {
        qint64 elapsedMs = 0;
        int percentHundredths = 0;
    };

    std::optional<double> recentRate() const;

    Sample m_firstSample;
    std::deque<Sample> m_samples;
    std::optional<double> m_smoothedFinishMs;
    std::optional<qint64> m_finishMs;
};
