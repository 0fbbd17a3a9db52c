#include "app/WindowWaitCursor.h"

namespace {

// The window and the controls that set a cursor of their own; the others take their parent's.
// Other windows inside this one (dialogs, the charset window) are left out with their controls.
void collectCursorHolders(QWidget& widget, bool isTop, std::vector<QWidget*>& holders)
{
    if (!isTop && widget.isWindow())
        return;
    if (isTop || widget.testAttribute(Qt::WA_SetCursor))
        holders.push_back(&widget);
    for (QObject* child : widget.children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            collectCursorHolders(*childWidget, false, holders);
    }
}

} // namespace

void WindowWaitCursor::show()
{
    if (m_shown)
        return;
    m_shown = true;
    std::vector<QWidget*> holders;
    collectCursorHolders(m_window, true, holders);
    for (QWidget* widget : holders) {
        m_saved.push_back({widget, widget->testAttribute(Qt::WA_SetCursor)
                                       ? std::optional<QCursor>(widget->cursor())
                                       : std::nullopt});
        widget->setCursor(Qt::WaitCursor);
    }
}

void WindowWaitCursor::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    for (const SavedCursor& saved : m_saved) {
        if (!saved.widget)
            continue;
        if (saved.cursor)
            saved.widget->setCursor(*saved.cursor);
        else
            saved.widget->unsetCursor();
    }
    m_saved.clear();
}
