/*
 * Runs a folder or save-file dialog and keeps the confirmed path between uses. Each open() builds
 * a fresh dialog from the stored settings and hands it to showChooser(), which either shows it or
 * gives it to a pending test answer. Both ways end in the same callback, which stores the path
 * before telling the caller. The pending answers are shared by all choosers of a kind.
 */
#include "app/FileChooser.h"

#include "app/ModalDialog.h"
#include "app/TavrenixApplication.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>

namespace {

FileDialogAnswer s_nextFolderAnswer;
FileDialogAnswer s_nextSaveFileAnswer;

FileDialogAnswer& nextAnswer(FileChooser::Kind kind)
{
    return kind == FileChooser::Kind::Folder ? s_nextFolderAnswer : s_nextSaveFileAnswer;
}

// The first path confirmed, or nothing when the chooser was cancelled.
std::optional<QString> chosenPath(const QFileDialog& dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    // The dialog can name a selected path even after a cancel, so the result is checked too.
    if (dialog.result() != QDialog::Accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

// Shows the chooser and returns at once; `chosen` runs once the chooser is gone. A pending test
// answer, which is used up, gets the chooser instead, and `chosen` runs before this returns.
void showChooser(std::unique_ptr<QFileDialog> dialog, FileDialogAnswer& pendingAnswer,
                 std::function<void(const std::optional<QString>& path)> chosen)
{
    // Emptied before it runs, so an answer that throws is not left for the next chooser.
    if (const FileDialogAnswer answer = std::exchange(pendingAnswer, {})) {
        answer(*dialog);
        chosen(chosenPath(*dialog));
        return;
    }
    showModal<QFileDialog>(std::move(dialog), [chosen = std::move(chosen)](QFileDialog& closed) {
        TavrenixApplication::runHandler([&] { chosen(chosenPath(closed)); });
    });
}

} // namespace

FileChooser::FileChooser(Kind kind, QWidget* parent) : m_kind(kind), m_parent(parent)
{}

void FileChooser::open(std::function<void()> closed)
{
    auto dialog = std::make_unique<QFileDialog>(m_parent, m_title);
    if (m_kind == Kind::Folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setNameFilter(m_nameFilter);
        dialog->setDefaultSuffix(m_defaultSuffix);
    }
    // Comes after the mode and filter are set; an empty path leaves the dialog its own starting
    // place.
    if (!m_path.isEmpty())
        dialog->selectFile(m_path);

    // The callback holds a bare this, so the FileChooser must still exist when the dialog closes.
    showChooser(std::move(dialog), nextAnswer(m_kind),
                [this, closed = std::move(closed)](const std::optional<QString>& chosen) {
                    if (chosen)
                        m_path = m_kind == Kind::Folder ? *chosen
                                                        : QFileInfo(*chosen).absoluteFilePath();
                    // Runs last, so that the caller already reads the new path(); after a cancel
                    // it reads the old one.
                    closed();
                });
}

QString FileChooser::folderFormOf(const QString& path)
{
    // With /data as the current directory, "in//x/../y/" becomes "/data/in/y".
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

void FileChooser::setNextAnswer(Kind kind, FileDialogAnswer answer)
{
    // Replaces an answer still pending for that kind; an empty one makes the next open() show its
    // dialog again.
    nextAnswer(kind) = std::move(answer);
}
