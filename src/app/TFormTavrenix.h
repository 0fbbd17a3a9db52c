#pragma once

#include "BrowseForFolderDialog.h"
#include "BuildJobView.h"
#include "ImageBuildJob.h"
#include "SaveDialog.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFormTavrenix;
}
class TFormCharsets;

// The main window: the folder to convert and the image file to write, the volume label, the
// charset of the file names, and the start button that runs the image build. Closing it ends
// the program, after a running build has finished.
class TFormTavrenix : public QWidget, private BuildJobView
{
    Q_OBJECT

public:
    explicit TFormTavrenix(QWidget* parent = nullptr);
    ~TFormTavrenix() override;

    // For tests: the settings of the builds that the start button runs.
    void setBuildSettings(const ImageBuildSettings& settings) { m_buildSettings = settings; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ButtonOutputClick();
    void ButtonInputClick();
    void ButtonStartClick();
    void FormCreate();
    void LabelMadeByClick();
    void LabelThxClick();
    void ButtonQClick();

    template <typename Sender, typename Signal>
    void connectHandler(Sender* sender, Signal signal, void (TFormTavrenix::*handler)());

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

    std::unique_ptr<Ui::TFormTavrenix> m_ui;
    BrowseForFolderDialog m_JvBrowseForFolderDialog;
    SaveDialog m_SaveDialog;
    TFormCharsets* m_FormCharsets = nullptr;
    ImageBuildSettings m_buildSettings;
    bool m_placed = false;
    bool m_building = false;
    bool m_closeRequested = false;
};
