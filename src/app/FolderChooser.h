#pragma once

#include "FileDialogAnswer.h"

#include <QString>

class QFileDialog;
class QWidget;

// The folder chooser. It remembers the folder confirmed last, opens with it selected, and
// keeps it when the user cancels.
class FolderChooser
{
public:
    explicit FolderChooser(QWidget* parent = nullptr);

    void setTitle(const QString& title) { m_title = title; }

    // Shows the chooser and waits for the user; a confirmed folder becomes directory().
    void exec();
    QString directory() const { return m_directory; }
    // A folder chosen elsewhere (command line, drop), which the chooser then opens with.
    void setDirectory(const QString& directory) { m_directory = directory; }

    // For tests: the next exec() hands its chooser, fully set up, to the answer instead of
    // showing it; the answer accepts or rejects it (or throws, as a failing chooser would).
    using TestAnswer = FileDialogAnswer;
    static void setNextAnswer(TestAnswer answer);

private:
    QWidget* m_parent;
    QString m_title;
    QString m_directory;
};
