/*
 * Runs the main window: its constructor fills the widgets and wires each click to a handler, and
 * the handlers collect a folder and an image name and start the build. The build job gets the
 * window as its BuildJobView, reading the inputs and reporting progress and messages through the
 * small overrides at the end. A build occupies ButtonStartClick() until it returns, so m_building
 * and m_closeRequested carry a close request from closeEvent() over to the end of that handler.
 */
#include "TFormTavrenix.h"

#include "CreditAddresses.h"
#include "DesktopPlacement.h"
#include "FolderSize.h"
#include "LocaleCharset.h"
#include "MessageBox.h"
#include "TFormCharsets.h"
#include "TavrenixApplication.h"
#include "WindowLook.h"
#include "ui_TFormTavrenix.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QUrl>

#include <initializer_list>

namespace {

constexpr QSize ClientSize(510, 192);

// Keeps the combo box's order, so an index into the list is also an index into the box.
QStringList itemsOf(const QComboBox& comboBox)
{
    QStringList items;
    for (int i = 0; i < comboBox.count(); ++i)
        items.append(comboBox.itemText(i));
    return items;
}

} // namespace

// Routes a signal to a member function through runHandler(), so that an exception ends in an error
// box instead of unwinding into Qt. The lambda takes no arguments, which drops the `checked` value
// of clicked(). With `this` as context, the connection ends with the window.
template <typename Sender, typename Signal>
void TFormTavrenix::connectHandler(Sender* sender, Signal signal, void (TFormTavrenix::*handler)())
{
    connect(sender, signal, this, [this, handler] {
        TavrenixApplication::runHandler([this, handler] { (this->*handler)(); });
    });
}

TFormTavrenix::TFormTavrenix(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFormTavrenix>()), m_JvBrowseForFolderDialog(this),
      m_SaveDialog(this)
{
    m_ui->setupUi(this);
    // CustomizeWindowHint turns off the default decorations, so only those listed appear. There is
    // no maximize button, in keeping with the fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientSize);
    setFont(WindowFont());
    setWindowIcon(WindowIcon());
    // Appends to the title that setupUi() has set, so it must come after that call.
    setWindowTitle(windowTitle() + QLatin1String(CreditAddresses::TranslatorHost));

    // Labels fit their captions, growing to the right. The folder size has room up to the
    // window's edge for any size it may show.
    for (QLabel* label : std::initializer_list<QLabel*>{
             m_ui->Label1, m_ui->LabelMadeBy, m_ui->LabelSizeInBytes, m_ui->LabelThx, m_ui->Label2})
        label->adjustSize();
    m_ui->LabelMadeBy->setToolTip(QLatin1String(CreditAddresses::MakerAddress));
    m_ui->LabelThx->setToolTip(QLatin1String(CreditAddresses::TranslatorAddress));

    // File names on Linux are in the locale's codeset; preselect the charset that reads them.
    m_ui->ComboBoxCharset->setCurrentIndex(
        CharsetItemForCodeset(itemsOf(*m_ui->ComboBoxCharset), LocaleCodeset()));

    m_JvBrowseForFolderDialog.setTitle(
        QStringLiteral("Choisissez le répertoire à convertir en ISO"));
    m_SaveDialog.setDefaultSuffix(QStringLiteral("iso"));
    m_SaveDialog.setNameFilter(QStringLiteral("*.iso (*.iso)"));

    // As a child of this window, it is deleted by Qt along with it; it stays hidden until
    // ButtonQClick().
    m_FormCharsets = new TFormCharsets(this);

    connectHandler(m_ui->ButtonInput, &QPushButton::clicked, &TFormTavrenix::ButtonInputClick);
    connectHandler(m_ui->ButtonOutput, &QPushButton::clicked, &TFormTavrenix::ButtonOutputClick);
    connectHandler(m_ui->ButtonStart, &QPushButton::clicked, &TFormTavrenix::ButtonStartClick);
    connectHandler(m_ui->LabelMadeBy, &ClickableLabel::clicked, &TFormTavrenix::LabelMadeByClick);
    connectHandler(m_ui->LabelThx, &ClickableLabel::clicked, &TFormTavrenix::LabelThxClick);
    connectHandler(m_ui->ButtonQ, &QPushButton::clicked, &TFormTavrenix::ButtonQClick);
    FormCreate();
}

TFormTavrenix::~TFormTavrenix() = default;

void TFormTavrenix::closeEvent(QCloseEvent* event)
{
    if (!m_building) {
        QWidget::closeEvent(event);
        return;
    }
    // The builder runs to its end and cleans up; the window closes when the build has
    // returned, and nobody is left to answer its closing box.
    m_closeRequested = true;
    MessageBox::setDismissing(true);
    // Keeps the window open; ButtonStartClick() closes it later.
    event->ignore();
}

void TFormTavrenix::showEvent(QShowEvent* event)
{
    // Show events also come when a hidden window is shown again; the flag keeps such a window
    // where the user left it.
    if (!m_placed) {
        m_placed = true;
        MoveToDesktopCentre(*this);
    }
    QWidget::showEvent(event);
}

void TFormTavrenix::ButtonOutputClick()
{
    // The result of Execute() is not used: the name alone decides whether the field changes.
    m_SaveDialog.Execute();
    const QString fileName = m_SaveDialog.FileName();
    if (fileName.isEmpty())
        return;
    m_ui->EditOutput->clear();
    m_ui->EditOutput->setText(fileName);
}

void TFormTavrenix::ButtonInputClick()
{
    m_JvBrowseForFolderDialog.Execute();
    const QString directory = m_JvBrowseForFolderDialog.Directory();
    if (directory.isEmpty())
        return;
    // The total starts at zero for each chosen folder, before FolderSize() runs.
    FolderSizeTotal = 0;
    m_ui->EditFolder->setText(directory);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, so each one set needs one restore. The guard does it even if
    // FolderSize() throws.
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_ui->LabelFolderSize->setText(FolderSizeText(FolderSize(directory)));
}

void TFormTavrenix::ButtonStartClick()
{
    // Tells closeEvent() that a build is running, and goes back to its old value on return or
    // exception.
    const QScopedValueRollback building(m_building, true);
    // Destroyed before `building`, so m_building is still true when this guard runs: a direct
    // close() would be refused by closeEvent() again. The queued call runs from the event loop
    // after this handler has returned, finds m_building false and closes the window.
    const auto closeWhenAsked = qScopeGuard([this] {
        if (m_closeRequested)
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
    });
    RunImageBuildJob(*this, m_buildSettings);
}

void TFormTavrenix::FormCreate()
{
    m_ui->ProgressBar->setValue(0);
}

void TFormTavrenix::LabelMadeByClick()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(CreditAddresses::MakerAddress)));
}

void TFormTavrenix::LabelThxClick()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(CreditAddresses::TranslatorAddress)));
}

// show() does nothing to a window already visible, so raise() and activateWindow() bring forward
// one that is covered.
void TFormTavrenix::ButtonQClick()
{
    m_FormCharsets->show();
    m_FormCharsets->raise();
    m_FormCharsets->activateWindow();
}

QString TFormTavrenix::folderText() const
{
    return m_ui->EditFolder->text();
}

QString TFormTavrenix::outputText() const
{
    return m_ui->EditOutput->text();
}

QString TFormTavrenix::charsetText() const
{
    return m_ui->ComboBoxCharset->currentText();
}

QString TFormTavrenix::labelText() const
{
    return m_ui->JvEditLabel->text();
}

bool TFormTavrenix::hideBuilderOutput() const
{
    return m_ui->CheckBoxHide->isChecked();
}

void TFormTavrenix::setStartEnabled(bool enabled)
{
    m_ui->ButtonStart->setEnabled(enabled);
}

// A range of 0 to 0 makes QProgressBar show a busy indicator instead of a share done.
void TFormTavrenix::setProgressRange(int minimum, int maximum)
{
    m_ui->ProgressBar->setRange(minimum, maximum);
}

// QProgressBar ignores a value outside its current range, so the range has to be set first.
void TFormTavrenix::setProgressPosition(int position)
{
    m_ui->ProgressBar->setValue(position);
}

void TFormTavrenix::showMessage(const QString& text, const QString& details)
{
    MessageBox::information(this, text, details);
}

void TFormTavrenix::showError(const QString& text, const QString& details)
{
    MessageBox::critical(this, text, details);
}
