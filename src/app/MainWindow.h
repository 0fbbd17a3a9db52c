#pragma once

#include "BuildJobView.h"
#include "FolderChooser.h"
#include "FolderScan.h"
#include "ImageBuildJob.h"
#include "SaveFileChooser.h"
#include "WindowWaitCursor.h"

#include <QWidget>

#include <memory>

namespace Ui {
class MainWindow;
}
class CharsetReferenceWindow;

// The main window: the folder to convert and the image file to write, the volume label, the
// charset of the file names, and the start button that runs the image build. Closing it ends
// the program, after a running build has finished.
class MainWindow : public QWidget, private BuildJobView
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // For tests: the settings of the builds that the start button runs.
    void setBuildSettings(const ImageBuildSettings& settings) { m_buildSettings = settings; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void chooseImageFile();
    void chooseFolder();
    // Shows the folder and starts counting its size, as a folder confirmed in the chooser.
    void setFolder(const QString& folder);
    void showFolderSize(qint64 total);
    void endFolderScan(qint64 total);
    void stopFolderScan();
    // The start button is usable when neither a build nor a folder scan runs.
    void updateStartEnabled();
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
    void setProgressRange(int minimum, int maximum) override;
    void setProgressPosition(int position) override;
    void showMessage(const QString& text, const QString& details) override;
    void showError(const QString& text, const QString& details) override;

    std::unique_ptr<Ui::MainWindow> m_ui;
    FolderChooser m_folderChooser;
    SaveFileChooser m_imageFileChooser;
    CharsetReferenceWindow* m_charsetReferenceWindow = nullptr;
    ImageBuildSettings m_buildSettings;
    FolderScan m_folderScan;
    WindowWaitCursor m_waitCursor;
    bool m_startAllowed = true; // by the build job
    bool m_placed = false;
    bool m_building = false;
    bool m_closeRequested = false;
};
