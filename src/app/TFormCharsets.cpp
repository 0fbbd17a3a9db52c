#include "TFormCharsets.h"

#include "DesktopPlacement.h"
#include "WindowLook.h"
#include "ui_TFormCharsets.h"

namespace {

constexpr QSize ClientSize(419, 299);

} // namespace

TFormCharsets::TFormCharsets(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::TFormCharsets>())
{
    m_ui->setupUi(this);
    setFont(WindowFont());
    setWindowIcon(WindowIcon());
    setFixedSize(ClientSize);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
}

TFormCharsets::~TFormCharsets() = default;

void TFormCharsets::showEvent(QShowEvent* event)
{
    // Centred at the first showing only; later it reappears wherever it was left.
    if (!m_placed) {
        m_placed = true;
        MoveToDesktopCentre(*this);
    }
    QWidget::showEvent(event);
}
