/*
 * Opens a directory-only dialog through openFileDialog() and remembers the confirmed folder. One
 * pending test answer is shared by all instances.
 */
#include "app/FolderChooser.h"

#include "app/FileDialogAnswer.h"

#include <QFileDialog>

#include <memory>
#include <utility>

namespace {

FolderChooser::TestAnswer s_nextAnswer;

} // namespace

FolderChooser::FolderChooser(QWidget* parent) : m_parent(parent)
{}

void FolderChooser::open(std::function<void()> closed)
{
    auto dialog = std::make_unique<QFileDialog>(m_parent, m_title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!m_directory.isEmpty())
        dialog->selectFile(m_directory);

    // The callback uses this object after open() has returned, so it must outlive the dialog; the
    // folder is stored before closed() runs.
    openFileDialog(std::move(dialog), s_nextAnswer,
                   [this, closed = std::move(closed)](const std::optional<QString>& chosen) {
                       if (chosen)
                           m_directory = *chosen;
                       closed();
                   });
}

void FolderChooser::setNextAnswer(TestAnswer answer)
{
    s_nextAnswer = std::move(answer);
}
