#include "job/FinishEstimate.h"

#include <algorithm>
#include <cmath>

namespace {

// How far back the rate looks: long enough to hold several of xorriso's reports, a second
// apart, short enough to follow a change of pace.
constexpr qint64 rateWindowMs = 5000;
// How quickly the finish shown follows a new one: a change is half taken after about two
// seconds, whatever the number of reports in them.
constexpr double smoothingTimeMs = 3000.0;
// Reports closer together than this say little of the pace: genisoimage writes one every few
// milliseconds, and its pace over the first of them is mostly noise.
constexpr qint64 shortestRateSpanMs = 250;
constexpr int doneHundredths = 10000;

} // namespace

void FinishEstimate::addProgress(qint64 elapsedMs, int percentHundredths)
{
    percentHundredths = std::clamp(percentHundredths, 0, doneHundredths);
    if (!m_samples.empty()) {
        elapsedMs = std::max(elapsedMs, m_samples.back().elapsedMs);
        percentHundredths = std::max(percentHundredths, m_samples.back().percentHundredths);
    }
    if (m_samples.empty())
        m_firstSample = {elapsedMs, percentHundredths};
    const qint64 sinceLast = m_samples.empty() ? 0 : elapsedMs - m_samples.back().elapsedMs;
    m_samples.push_back({elapsedMs, percentHundredths});
    // The oldest report kept is the last one at least a window before this one, so that the rate
    // always spans the whole window once the build has lasted that long.
    while (m_samples.size() > 2 && elapsedMs - m_samples[1].elapsedMs >= rateWindowMs)
        m_samples.pop_front();

    const std::optional<double> rate = recentRate();
    if (!rate)
        return;
    const Sample& last = m_samples.back();
    const double rawFinish =
        double(last.elapsedMs) + (doneHundredths - last.percentHundredths) / *rate;
    // Early on, when the rate spans little time, the last finish found is no better than the new
    // one: the smoothing reaches back over at most half the span.
    const double spanMs = double(last.elapsedMs - m_samples.front().elapsedMs);
    const double smoothingMs = std::min(smoothingTimeMs, spanMs / 2);
    if (!m_smoothedFinishMs || smoothingMs <= 0) {
        m_smoothedFinishMs = rawFinish;
    } else {
        const double weight = 1.0 - std::exp(-double(sinceLast) / smoothingMs);
        m_smoothedFinishMs = *m_smoothedFinishMs + weight * (rawFinish - *m_smoothedFinishMs);
    }
    // Never before the last report: the builder is not done yet.
    m_finishMs = std::max(qint64(std::llround(*m_smoothedFinishMs)), last.elapsedMs);
}

// Hundredths of a percent a millisecond over the reports kept. The time before the first report
// does not count: the builder spends it walking the folder (seconds on many small files), and a
// rate from the start would put the finish far too late.
std::optional<double> FinishEstimate::recentRate() const
{
    const Sample& last = m_samples.back();
    const auto rateSince = [&last](const Sample& first) -> std::optional<double> {
        const qint64 spanMs = last.elapsedMs - first.elapsedMs;
        const int doneInSpan = last.percentHundredths - first.percentHundredths;
        if (spanMs < shortestRateSpanMs || doneInSpan <= 0)
            return std::nullopt;
        return double(doneInSpan) / double(spanMs);
    };
    // A builder that made no progress over the window (a large file read from a slow disk) is
    // taken at its pace since its first report.
    if (const auto rate = rateSince(m_samples.front()))
        return rate;
    return rateSince(m_firstSample);
}
