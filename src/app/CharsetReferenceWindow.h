#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class CharsetReferenceWindow;
}

// The charset reference: a tool window that stays on top and lists, for each charset that the
// main window offers, the languages it serves. Its close box only hides it.
class CharsetReferenceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CharsetReferenceWindow(QWidget* parent = nullptr);
    ~CharsetReferenceWindow() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::CharsetReferenceWindow> m_ui;
    bool m_placed = false;
};
