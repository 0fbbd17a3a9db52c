#pragma once

#include <QString>

// What an image build reads from and shows to its user: the main window's controls, or a
// recorder in tests.
class BuildJobView
{
public:
    virtual ~BuildJobView() = default;

    virtual QString folderText() const = 0;
    virtual QString outputText() const = 0;
    virtual QString charsetText() const = 0;
    virtual QString labelText() const = 0;
    virtual bool hideBuilderOutput() const = 0;

    virtual void setStartEnabled(bool enabled) = 0;
    // The start button's caption while a step of the build runs; empty gives back its own.
    virtual void setStartCaption(const QString& caption) = 0;
    // A range of 0 to 0 shows that work goes on while its progress is not known.
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // The text over the progress bar; empty shows none.
    virtual void setProgressText(const QString& text) = 0;
    // Each waits until the user has closed the box.
    virtual void showMessage(const QString& text, const QString& details = {}) = 0;
    virtual void showError(const QString& text, const QString& details = {}) = 0;
    // A question with Yes and No, No being the default; true for Yes.
    virtual bool askQuestion(const QString& text, const QString& details = {}) = 0;
};
