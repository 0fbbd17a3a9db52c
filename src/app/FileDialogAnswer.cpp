/*
 * Shows a file dialog, or lets a pending test answer settle it at once, and passes on the
 * confirmed path or nothing.
 */
#include "app/FileDialogAnswer.h"

#include "app/ModalDialog.h"

#include <QFileDialog>

#include <utility>

namespace {

std::optional<QString> chosenPath(const QFileDialog& dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    if (dialog.result() != QDialog::Accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

} // namespace

void openFileDialog(std::unique_ptr<QFileDialog> dialog, FileDialogAnswer& pendingAnswer,
                    FileDialogChosen chosen)
{
    // Taking the answer also clears the caller's variable, so it serves one dialog even if it
    // throws.
    if (const FileDialogAnswer answer = std::exchange(pendingAnswer, {})) {
        answer(*dialog);
        chosen(chosenPath(*dialog));
        return;
    }
    showModal<QFileDialog>(std::move(dialog), [chosen = std::move(chosen)](QFileDialog& closed) {
        chosen(chosenPath(closed));
    });
}
