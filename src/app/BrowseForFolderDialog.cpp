/*
 * Runs a directory-only QFileDialog through RunFileDialog and keeps the confirmed folder as the
 * selection for the next Execute.
 */
#include "BrowseForFolderDialog.h"

#include "FileDialogRun.h"

#include <QFileDialog>

#include <utility>

namespace {

// Shared by all dialog objects: the answer goes to whichever of them runs Execute next.
BrowseForFolderDialog::TestAnswer s_nextAnswer;

} // namespace

BrowseForFolderDialog::BrowseForFolderDialog(QWidget* parent) : m_parent(parent)
{}

bool BrowseForFolderDialog::Execute()
{
    QFileDialog dialog(m_parent, m_title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!m_directory.isEmpty())
        dialog.selectFile(m_directory);

    const std::optional<QString> chosen = RunFileDialog(dialog, s_nextAnswer);
    if (!chosen)
        return false;
    m_directory = *chosen;
    return true;
}

void BrowseForFolderDialog::setNextAnswer(TestAnswer answer)
{
    s_nextAnswer = std::move(answer);
}
