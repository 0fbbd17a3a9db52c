#include "BrowseForFolderDialog.h"

#include <QFileDialog>

#include <utility>

namespace {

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

    if (const TestAnswer answer = std::exchange(s_nextAnswer, {}))
        answer(dialog);
    else
        dialog.exec();

    const QStringList chosen = dialog.selectedFiles();
    if (dialog.result() != QDialog::Accepted || chosen.isEmpty())
        return false;
    m_directory = chosen.constFirst();
    return true;
}

void BrowseForFolderDialog::setNextAnswer(TestAnswer answer)
{
    s_nextAnswer = std::move(answer);
}
