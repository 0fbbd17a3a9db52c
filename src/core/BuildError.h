#pragma once

#include <QString>

#include <stdexcept>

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

// Error texts end in a period when their last character sorts after it, as users have always
// seen them.
inline QString withClosingPeriod(const QString& text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}
