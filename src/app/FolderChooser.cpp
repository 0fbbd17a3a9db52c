#include "FolderChooser.h"

#include "FileDialogAnswer.h"

#include <QFileDialog>

#include <utility>

namespace {

FolderChooser::TestAnswer s_nextAnswer;

} // namespace

FolderChooser::FolderChooser(QWidget* parent) : m_parent(parent)
{}

void FolderChooser::exec()
{
    QFileDialog dialog(m_parent, m_title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!m_directory.isEmpty())
        dialog.selectFile(m_directory);

    if (const std::optional<QString> chosen = runFileDialog(dialog, s_nextAnswer))
        m_directory = *chosen;
}

void FolderChooser::setNextAnswer(TestAnswer answer)
{
    s_nextAnswer = std::move(answer);
}
