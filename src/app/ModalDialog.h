#pragma once

#include <QDialog>

#include <functional>
#include <memory>

// Shows the dialog application-modal and returns at once: unlike exec(), no event loop of its
// own, in which handlers that the program's loop runs meanwhile (a build's progress, a
// termination signal) would otherwise run nested. Once the dialog is gone, `closed` gets it from
// the event loop; it is deleted afterwards. `closed` runs straight from the dialog's signal: one
// that may throw shows its error itself, since an exception must not unwind through Qt's widget
// code (TavrenixApplication::runHandler).
template <typename Dialog>
void showModal(std::unique_ptr<Dialog> dialog, std::function<void(Dialog& closed)> closed)
{
    Dialog* shown = dialog.release();
    shown->setWindowModality(Qt::ApplicationModal);
    QObject::connect(shown, &QDialog::finished, shown, [shown, closed = std::move(closed)] {
        shown->deleteLater();
        closed(*shown);
    });
    shown->show();
}
