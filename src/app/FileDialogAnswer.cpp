#include "FileDialogAnswer.h"

#include "TavrenixApplication.h"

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
    if (const FileDialogAnswer answer = std::exchange(pendingAnswer, {})) {
        answer(*dialog);
        chosen(chosenPath(*dialog));
        return;
    }
    // Modal as before, but without an event loop of its own (see MessageBox).
    QFileDialog* shown = dialog.release();
    shown->setWindowModality(Qt::ApplicationModal);
    QObject::connect(shown, &QDialog::finished, shown, [shown, chosen = std::move(chosen)] {
        shown->deleteLater();
        const std::optional<QString> path = chosenPath(*shown);
        TavrenixApplication::runHandler([&] { chosen(path); });
    });
    shown->show();
}
