#pragma once

#include <QString>

#include <stdexcept>

// The core refuses a request by returning the refusal with its result (a value that carries
// the problem text, such as EncodedVolumeLabel or the build job's checked request), and reports
// a failure once work has begun by throwing BuildError.
//
// An error that ends an image build; the text is shown to the user, the details (the
// builder's output, say) go into the message box's details.
class BuildError : public std::runtime_error
{
public:
    explicit BuildError(const QString& text, const QString& details = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_details(details)
    {}

    QString text() const { return m_text; }
    QString details() const { return m_details; }

private:
    QString m_text;
    QString m_details;
};

// Error boxes end their text with a period unless it already ends a sentence or a bracket, so
// that every error reads as a sentence: also one that quotes a builder's line ending in a
// quote, as xorriso's do ("encountered 'FAILURE'").
inline QString withClosingPeriod(const QString& text)
{
    constexpr QStringView sentenceEnds = u".!?)…";
    if (!text.isEmpty() && !sentenceEnds.contains(text.back()))
        return text + QLatin1Char('.');
    return text;
}
