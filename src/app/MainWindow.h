#pragma once

#include "BuildJobView.h"
#include "DesktopBuildStatus.h"
#include "FolderChooser.h"
#include "ImageBuildJob.h"
#include "SaveFileChooser.h"

#include <QWidget>

#include <memory>

namespace Ui {
class MainWindow;
}
class CharsetReferenceWindow;
class StopRequest;

// The main window: the folder to convert and the image file to write, the volume label, the
// charset of the file names, and the start button that runs the image build. Closing it ends
// the program, after a running build has finished; a build that failed then still shows its
// error, and the program ends with status 1.
class MainWindow : public QWidget, private BuildJobView
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // For tests: the settings of the builds that the start button runs.
    void setBuildSettings(const ImageBuildSettings& settings) { m_buildSettings = settings; }

    // Shows the folder and counts its size, as a folder confirmed in the chooser.
    void setFolder(const QString& folder);
    // Stops a running build, which then fails without leaving anything behind.
    void stopBuild();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // One local folder dropped anywhere on the window is chosen as in the folder chooser.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseImageFile();
    void chooseFolder();
    // Accepts the drag of one folder outside a build; ignores anything else, which the
    // window system shows with its no-drop cursor.
    bool acceptFolderDrag(QDropEvent& event) const;
    void startBuild();
    void openMakerPage();
    void openTranslatorPage();
    void showCharsetReference();

    template <typename Sender, typename Signal>
    void connectHandler(Sender* sender, Signal signal, void (MainWindow::*handler)());

    QString folderText() const override;
    QString outputText() const override;
    QString charsetText() const override;
    QString labelText() const override;
    bool hideBuilderOutput() const override;
    void setStartEnabled(bool enabled) override;
    void setStartCaption(const QString& caption) override;
    void setProgressRange(int minimum, int maximum) override;
    void setProgressText(const QString& text) override;
    void setProgressPosition(int position) override;
    void showMessage(const QString& text, const QString& details) override;
    void showError(const QString& text, const QString& details) override;
    bool askQuestion(const QString& text, const QString& details) override;

    std::unique_ptr<Ui::MainWindow> m_ui;
    FolderChooser m_folderChooser;
    SaveFileChooser m_imageFileChooser;
    CharsetReferenceWindow* m_charsetReferenceWindow = nullptr;
    ImageBuildSettings m_buildSettings;
    QString m_startCaption; // the button's own, given back after a step that changed it
    DesktopBuildStatus m_desktopBuildStatus;
    bool m_placed = false;
    bool m_building = false;
    bool m_buildOutcomeShown = false; // by the running build's box
    bool m_closeRequested = false;
    bool m_buildFailed = false;
    StopRequest* m_buildStop = nullptr; // the running build's
};
