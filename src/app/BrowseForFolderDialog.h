#pragma once

#include "FileDialogRun.h"

#include <QString>

class QFileDialog;
class QWidget;

// The folder chooser. It remembers the folder confirmed last, opens with it selected, and
// keeps it when the user cancels.
class BrowseForFolderDialog
{
public:
    explicit BrowseForFolderDialog(QWidget* parent = nullptr);

    void setTitle(const QString& title) { m_title = title; }
    QString Title() const { return m_title; }

    // Shows the chooser and waits for the user; true when a folder was confirmed, which then
    // becomes Directory.
    bool Execute();
    QString Directory() const { return m_directory; }

    // For tests: the next Execute hands its chooser, fully set up, to the answer instead of
    // showing it; the answer accepts or rejects it (or throws, as a failing chooser would).
    using TestAnswer = FileDialogAnswer;
    static void setNextAnswer(TestAnswer answer);

private:
    QWidget* m_parent;
    QString m_title;
    QString m_directory;
};
