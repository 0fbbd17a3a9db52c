#pragma once

#include "app/FileDialogAnswer.h"

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// The folder chooser. It remembers the folder confirmed last, opens with it selected, and
// keeps it when the user cancels.
class FolderChooser
{
public:
    explicit FolderChooser(QWidget* parent = nullptr);

    void setTitle(const QString& title) { m_title = title; }

    // Shows the chooser and returns at once; once it is gone, a confirmed folder has become
    // directory() and `closed` runs, whether the user confirmed or cancelled.
    void open(std::function<void()> closed);
    QString directory() const { return m_directory; }
    // A folder chosen elsewhere (command line, drop), which the chooser then opens with.
    void setDirectory(const QString& directory) { m_directory = directory; }

    // For tests: the next open() hands its chooser, fully set up, to the answer instead of
    // showing it; the answer accepts or rejects it (or throws, as a failing chooser would).
    using TestAnswer = FileDialogAnswer;
    static void setNextAnswer(TestAnswer answer);

private:
    QWidget* m_parent;
    QString m_title;
    QString m_directory;
};
