#pragma once

#include "MessageBox.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <functional>

// What the window tests share: controls found by name, and the program's message boxes
// recorded instead of shown.
namespace WindowTestSupport {

template <typename Control> Control* control(const QWidget& window, const char* name)
{
    auto* found = window.findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// A message box as the program showed it, with the window's state at that moment when the
// recorder was given a way to read it.
struct ShownBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QString details;
    bool startEnabled = true;
    int position = 0;
};

// Records every box the program shows from its creation to its destruction.
class BoxRecorder
{
public:
    using StateReader = std::function<void(ShownBox& box)>;

    explicit BoxRecorder(StateReader readState = {})
    {
        MessageBox::setTestHandler([this, readState](QMessageBox& box) {
            ShownBox shown{box.icon(), box.windowTitle(), box.text(), box.detailedText()};
            if (readState)
                readState(shown);
            boxes.append(shown);
        });
    }
    ~BoxRecorder() { MessageBox::setTestHandler({}); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QList<ShownBox> boxes;
};

} // namespace WindowTestSupport
