#pragma once

#include "app/TavrenixApplication.h"

#include <QDialog>

#include <functional>
#include <memory>

// Shows the dialog application-modal and returns at once: unlike exec(), no event loop of its
// own, in which handlers that the program's loop runs meanwhile (a build's progress, a
// termination signal) would otherwise run nested. Once the dialog is gone, `closed` gets it from
// the event loop; it is deleted afterwards.
template <typename Dialog>
void showModal(std::unique_ptr<Dialog> dialog, std::function<void(Dialog& closed)> closed)
{
    Dialog* shown = dialog.release();
    shown->setWindowModality(Qt::ApplicationModal);
    QObject::connect(shown, &QDialog::finished, shown, [shown, closed = std::move(closed)] {
        shown->deleteLater();
        TavrenixApplication::runHandler([&] { closed(*shown); });
    });
    shown->show();
}
