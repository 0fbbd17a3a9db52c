#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

// Shows the wait cursor over one window, its controls' own cursors included, until it is
// hidden again. Unlike an application-wide override, it leaves the other windows and dialogs
// alone and cannot outlive the window.
class WindowWaitCursor
{
public:
    explicit WindowWaitCursor(QWidget& window) : m_window(window) {}
    ~WindowWaitCursor() { hide(); }
    WindowWaitCursor(const WindowWaitCursor&) = delete;
    WindowWaitCursor& operator=(const WindowWaitCursor&) = delete;

    void show();
    void hide();

private:
    struct SavedCursor
    {
        QPointer<QWidget> widget;
        std::optional<QCursor> cursor; // none: the widget took its parent's
    };

    QWidget& m_window;
    std::vector<SavedCursor> m_saved;
    bool m_shown = false;
};
