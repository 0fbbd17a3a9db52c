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
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // Both wait until the user has closed the box.
    virtual void showMessage(const QString& text, const QString& details = {}) = 0;
    virtual void showError(const QString& text, const QString& details = {}) = 0;
};
