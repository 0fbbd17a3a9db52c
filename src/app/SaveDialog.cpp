/*
 * Asks for the name of a file to save and returns only once the dialog has been answered. Each
 * Execute() builds a fresh dialog from the stored filter, suffix and name, and a confirmed name
 * becomes the start of the next one.
 */
#include "SaveDialog.h"

#include "FileDialogRun.h"

#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace {

SaveDialog::TestAnswer s_nextAnswer;

} // namespace

SaveDialog::SaveDialog(QWidget* parent) : m_parent(parent)
{}

bool SaveDialog::Execute()
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing file is accepted without a question from the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(m_nameFilter);
    dialog.setDefaultSuffix(m_defaultSuffix);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);

    const std::optional<QString> chosen = RunFileDialog(dialog, s_nextAnswer);
    // Cancelling leaves m_fileName at the name confirmed before.
    if (!chosen)
        return false;
    m_fileName = QFileInfo(*chosen).absoluteFilePath();
    return true;
}

void SaveDialog::setNextAnswer(TestAnswer answer)
{
    s_nextAnswer = std::move(answer);
}
