/*
 * Sets up a save dialog from the stored filter, suffix and last name, then passes its ownership to
 * openFileDialog() along with a callback that stores the result. The outcome arrives through that
 * callback, not through a return value.
 */
#include "app/SaveFileChooser.h"

#include "app/FileDialogAnswer.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

SaveFileChooser::TestAnswer s_nextAnswer;

} // namespace

SaveFileChooser::SaveFileChooser(QWidget* parent) : m_parent(parent)
{}

void SaveFileChooser::open(std::function<void()> closed)
{
    auto dialog = std::make_unique<QFileDialog>(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilter(m_nameFilter);
    dialog->setDefaultSuffix(m_defaultSuffix);
    if (!m_fileName.isEmpty())
        dialog->selectFile(m_fileName);

    openFileDialog(std::move(dialog), s_nextAnswer,
                   [this, closed = std::move(closed)](const std::optional<QString>& chosen) {
                       // The name is stored before `closed` runs, so `closed` already reads the
                       // new one; on cancel it finds the old one. `closed` must be callable.
                       if (chosen)
                           m_fileName = QFileInfo(*chosen).absoluteFilePath();
                       closed();
                   });
}

void SaveFileChooser::setNextAnswer(TestAnswer answer)
{
    s_nextAnswer = std::move(answer);
}
