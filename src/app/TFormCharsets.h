#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TFormCharsets;
}

// The charset reference: a tool window that stays on top and lists, for each charset that the
// main window offers, the languages it serves. Its close box only hides it.
class TFormCharsets : public QWidget
{
    Q_OBJECT

public:
    explicit TFormCharsets(QWidget* parent = nullptr);
    ~TFormCharsets() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormCharsets> m_ui;
    bool m_placed = false;
};
