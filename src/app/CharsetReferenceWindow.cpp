#include "app/CharsetReferenceWindow.h"

#include "app/DesktopPlacement.h"
#include "app/WindowLook.h"
#include "ui_CharsetReferenceWindow.h"

namespace {

constexpr QSize ClientSize(419, 299);

} // namespace

CharsetReferenceWindow::CharsetReferenceWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::CharsetReferenceWindow>())
{
    m_ui->setupUi(this);
    setFont(WindowLook::font());
    setWindowIcon(WindowLook::icon());
    setFixedSize(ClientSize);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
}

CharsetReferenceWindow::~CharsetReferenceWindow() = default;

void CharsetReferenceWindow::showEvent(QShowEvent* event)
{
    // Centred at the first showing only; later it reappears wherever it was left.
    if (!m_placed) {
        m_placed = true;
        moveToDesktopCentre(*this);
    }
    QWidget::showEvent(event);
}
