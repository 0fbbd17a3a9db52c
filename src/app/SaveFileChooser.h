#pragma once

#include "app/FileDialogAnswer.h"

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// The chooser of the file to save. It remembers the file name confirmed last, opens with it
// filled in, keeps it when the user cancels, and takes an existing file without asking.
class SaveFileChooser
{
public:
    explicit SaveFileChooser(QWidget* parent = nullptr);

    // Added to a name confirmed without one.
    void setDefaultSuffix(const QString& suffix) { m_defaultSuffix = suffix; }
    // In QFileDialog's form: "description (patterns)".
    void setNameFilter(const QString& filter) { m_nameFilter = filter; }

    // Shows the chooser and returns at once; once it is gone, a confirmed file name has become
    // fileName(), as a full path, and `closed` runs, whether the user confirmed or cancelled.
    void open(std::function<void()> closed);
    QString fileName() const { return m_fileName; }

    // For tests: the next open() hands its chooser, fully set up, to the answer instead of
    // showing it; the answer accepts or rejects it (or throws, as a failing chooser would).
    using TestAnswer = FileDialogAnswer;
    static void setNextAnswer(TestAnswer answer);

private:
    QWidget* m_parent;
    QString m_defaultSuffix;
    QString m_nameFilter;
    QString m_fileName;
};
