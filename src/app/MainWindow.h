#pragma once

#include "app/DesktopBuildStatus.h"
#include "app/FileChooser.h"
#include "app/WindowWaitCursor.h"
#include "job/ImageBuildJob.h"
#include "walk/FolderScan.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}
class BuilderConsoleWindow;
class CharsetReferenceWindow;

// The main window: the folder to convert and the image file to write, the volume label, the
// charset of the file names, and the start button that runs the image build. Closing it ends
// the program, after a running build has finished; a build that failed then still shows its
// error, and the program ends with status 1.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // For tests: the settings of the builds that the start button runs (a stand-in builder).
    void setBuildSettings(const ImageBuildSettings& settings) { m_buildSettings = settings; }

    // Shows the folder and counts its size, as a folder confirmed in the chooser.
    void setFolder(const QString& folder);
    // The image builder every build uses (--builder); nothing: each build chooses.
    void setBuilder(std::optional<BuilderKind> builder) { m_askedBuilder = builder; }
    // Stops a running build, which then ends without leaving anything behind.
    void stopBuild();
    bool isBuilding() const { return m_job != nullptr; }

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
    void showFolderSize(qint64 total);
    void endFolderScan(qint64 total);
    void stopFolderScan();
    // From a build's start until its box is gone, only Stop is usable; outside a build, the
    // start button waits for the folder scan.
    void updateEnabledControls();
    void startOrStopBuild();
    void startBuild();
    void openMakerPage();
    void openTranslatorPage();
    void showCharsetReference();

    template <typename Sender, typename Signal>
    void connectHandler(Sender* sender, Signal signal, void (MainWindow::*handler)());

    BuildInputs buildInputs() const;
    void showBuildStep(BuildStep step);
    void showBuildProgress(const BuildProgress& progress);
    void askBeforeBuilding(const FolderCheckReport& check);
    void showBuilderConsole(const BuilderCommandLine& commandLine);
    void endBuild(const BuildOutcome& outcome);
    void setBar(int minimum, int maximum, int position, const QString& text);

    std::unique_ptr<Ui::MainWindow> m_ui;
    FileChooser m_folderChooser;
    FileChooser m_imageFileChooser;
    CharsetReferenceWindow* m_charsetReferenceWindow = nullptr;
    BuilderConsoleWindow* m_builderConsole = nullptr; // made for the first build that shows it
    ImageBuildSettings m_buildSettings;
    QString m_startCaption; // the button's own, given back after a step that changed it
    DesktopBuildStatus m_desktopBuildStatus;
    FolderScan m_folderScan;
    WindowWaitCursor m_waitCursor;
    std::unique_ptr<ImageBuildJob> m_job; // the running build's
    bool m_buildShown = false;            // from the build's start until its box is gone
    bool m_placed = false;
    BuildStep m_buildStep = BuildStep::Checking;
    QString m_title; // without the closing note
    std::optional<BuilderKind> m_askedBuilder;
};
