#include "SaveFileChooser.h"

#include "FileDialogAnswer.h"

#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace {

SaveFileChooser::TestAnswer s_nextAnswer;

} // namespace

SaveFileChooser::SaveFileChooser(QWidget* parent) : m_parent(parent)
{}

void SaveFileChooser::exec()
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(m_nameFilter);
    dialog.setDefaultSuffix(m_defaultSuffix);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);

    if (const std::optional<QString> chosen = runFileDialog(dialog, s_nextAnswer))
        m_fileName = QFileInfo(*chosen).absoluteFilePath();
}

void SaveFileChooser::setNextAnswer(TestAnswer answer)
{
    s_nextAnswer = std::move(answer);
}
