#pragma once

#include "app/FileChooser.h"
#include "builder/BuilderCommandLine.h"
#include "support/BackgroundTask.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class BuilderConsoleWindow;
}

// The builder's console, shown when the user does not hide the builder: the command line the
// builder was started with, as a shell would take it, then every line it writes as it writes
// it, in a fixed-width font. The text can be copied or saved. It stays until the user closes
// it; the next build's builder starts it afresh.
class BuilderConsoleWindow : public QWidget
{
    Q_OBJECT

public:
    explicit BuilderConsoleWindow(QWidget* parent = nullptr);
    ~BuilderConsoleWindow() override;

    // How the payload directory is written in the command line shown: a shell variable that
    // the line before the command sets.
    static constexpr char PayloadVariable[] = "TAVRENIX_PAYLOAD";

    // Empties the console for a new builder and shows its command line.
    void startBuilder(const BuilderCommandLine& commandLine);
    void appendOutput(const QByteArray& line);
    // Everything the console shows, lines ended by line feeds, the lines still on their way
    // to the view included.
    QString text() const;

private:
    void showPendingLines();
    void showLineStarts();
    void copyText();
    void saveText();

    std::unique_ptr<Ui::BuilderConsoleWindow> m_ui;
    FileChooser m_saveChooser;
    QStringList m_pendingLines;
    bool m_showQueued = false;
    BackgroundTask m_saving;
};
