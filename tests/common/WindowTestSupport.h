#pragma once

#include "app/MessageBox.h"
#include "walk/FolderScan.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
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

// Waits until the window's folder scan, if one runs, has shown its final figure.
inline bool waitForFolderScan(const QWidget& window, int timeoutMs = 60'000)
{
    auto* scan = window.findChild<FolderScan*>(QStringLiteral("folderScan"));
    if (!scan)
        qFatal("no folder scan");
    if (!scan->isRunning())
        return true;
    QSignalSpy finished(scan, &FolderScan::finished);
    return finished.wait(timeoutMs);
}

// Clicks the window's start button and waits until the build it started, if any, has ended
// and its box has been answered.
template <typename Window> bool clickStartAndWait(Window& window, int timeoutMs = 600'000)
{
    // The button waits for the folder's size; on a loaded machine that may take a while.
    auto* start = control<QPushButton>(window, "startButton");
    [[maybe_unused]] const bool ready =
        QTest::qWaitFor([start] { return start->isEnabled(); }, 60'000);
    QTest::mouseClick(start, Qt::LeftButton);
    return QTest::qWaitFor([&window] { return !window.isBuilding(); }, timeoutMs);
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
        current() = this;
        MessageBox::setTestHandler([this, readState](QMessageBox& box) {
            ShownBox shown{box.icon(), box.windowTitle(), box.text(), box.detailedText()};
            if (readState)
                readState(shown);
            boxes.append(shown);
            if (QAbstractButton* button = box.button(answer))
                button->click();
        });
    }
    // Another recorder made since keeps recording.
    ~BoxRecorder()
    {
        if (current() == this) {
            current() = nullptr;
            MessageBox::setTestHandler({});
        }
    }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QList<ShownBox> boxes;
    // The button clicked in a question; a box without it is left unanswered, which is No.
    QMessageBox::StandardButton answer = QMessageBox::No;

    QStringList texts() const
    {
        QStringList result;
        for (const ShownBox& box : boxes)
            result.append(box.text);
        return result;
    }
    // Each box's first line: the outcome, without what a success box tells besides.
    QStringList outcomes() const
    {
        QStringList result;
        for (const ShownBox& box : boxes)
            result.append(box.text.section(QLatin1Char('\n'), 0, 0));
        return result;
    }
    QList<QMessageBox::Icon> icons() const
    {
        QList<QMessageBox::Icon> result;
        for (const ShownBox& box : boxes)
            result.append(box.icon);
        return result;
    }

private:
    static BoxRecorder*& current()
    {
        static BoxRecorder* recorder = nullptr;
        return recorder;
    }
};

} // namespace WindowTestSupport
