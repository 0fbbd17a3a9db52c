#include "FileDialogAnswer.h"

#include <QFileDialog>

#include <utility>

std::optional<QString> runFileDialog(QFileDialog& dialog, FileDialogAnswer& pendingAnswer)
{
    if (const FileDialogAnswer answer = std::exchange(pendingAnswer, {}))
        answer(dialog);
    else
        dialog.exec();

    const QStringList chosen = dialog.selectedFiles();
    if (dialog.result() != QDialog::Accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}
