#include "MainWindow.h"

#include "CharsetReferenceWindow.h"
#include "CreditAddresses.h"
#include "DesktopPlacement.h"
#include "DroppedFolder.h"
#include "FolderSize.h"
#include "LocaleCharset.h"
#include "MessageBox.h"
#include "StopRequest.h"
#include "TavrenixApplication.h"
#include "WindowLook.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr QSize ClientSize(510, 192);

// The room to the right of a control: up to the nearest one beside it, or to the window's edge.
int rightEdgeOfRoom(const QWidget& control)
{
    constexpr int Gap = 4;
    int edge = control.parentWidget()->width() - Gap;
    for (const QWidget* other :
         control.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect beside = other->geometry();
        if (other != &control && !other->isWindow() &&
            beside.left() >= control.geometry().right() &&
            beside.top() <= control.geometry().bottom() &&
            beside.bottom() >= control.geometry().top())
            edge = std::min(edge, beside.left() - Gap);
    }
    return edge;
}

// A translated caption may be wider than the button drawn for today's: the button then grows to
// the right, as far as the room beside it allows.
void fitCaption(QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const auto contents = qobject_cast<QCheckBox*>(&button) ? QStyle::SE_CheckBoxContents
                                                            : QStyle::SE_PushButtonContents;
    const int missing = button.fontMetrics().horizontalAdvance(button.text()) -
                        button.style()->subElementRect(contents, &option, &button).width();
    if (missing > 0) {
        const int width = std::min(button.width() + missing, rightEdgeOfRoom(button) - button.x());
        button.resize(std::max(width, button.width()), button.height());
    }
}

QStringList itemsOf(const QComboBox& comboBox)
{
    QStringList items;
    for (int i = 0; i < comboBox.count(); ++i)
        items.append(comboBox.itemText(i));
    return items;
}

} // namespace

template <typename Sender, typename Signal>
void MainWindow::connectHandler(Sender* sender, Signal signal, void (MainWindow::*handler)())
{
    connect(sender, signal, this, [this, handler] {
        TavrenixApplication::runHandler([this, handler] { (this->*handler)(); });
    });
}

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_folderChooser(this),
      m_imageFileChooser(this), m_folderScan(this), m_waitCursor(*this)
{
    m_ui->setupUi(this);
    m_startCaption = m_ui->startButton->text();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientSize);
    setFont(WindowLook::font());
    setWindowIcon(WindowLook::icon());
    setWindowTitle(windowTitle() + QLatin1String(CreditAddresses::TranslatorHost));

    // Labels fit their captions, growing to the right. The folder size has room up to the
    // window's edge for any size it may show.
    for (QLabel* label : std::initializer_list<QLabel*>{
             m_ui->volumeLabelCaption, m_ui->makerLabel, m_ui->folderSizeCaption,
             m_ui->translatorLabel, m_ui->charsetCaption})
        label->adjustSize();
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{m_ui->folderButton, m_ui->imageButton,
                                                 m_ui->startButton, m_ui->hideBuilderOutputCheck})
        fitCaption(*button);
    m_ui->makerLabel->setToolTip(QLatin1String(CreditAddresses::MakerAddress));
    m_ui->translatorLabel->setToolTip(QLatin1String(CreditAddresses::TranslatorAddress));

    // File names on Linux are in the locale's codeset; preselect the charset that reads them.
    m_ui->charsetCombo->setCurrentIndex(
        charsetItemForCodeset(itemsOf(*m_ui->charsetCombo), localeCodeset()));

    m_folderChooser.setTitle(tr("Choisissez le répertoire à convertir en ISO"));
    m_imageFileChooser.setDefaultSuffix(QStringLiteral("iso"));
    m_imageFileChooser.setNameFilter(QStringLiteral("*.iso (*.iso)"));

    m_charsetReferenceWindow = new CharsetReferenceWindow(this);

    // File managers offer a folder's address as text too, which an editable line edit would
    // take for itself: drags of addresses go to the window wherever they are dropped.
    setAcceptDrops(true);
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    m_folderScan.setObjectName(QStringLiteral("folderScan"));
    connect(&m_folderScan, &FolderScan::runningTotalChanged, this, &MainWindow::showFolderSize);
    connect(&m_folderScan, &FolderScan::finished, this, &MainWindow::endFolderScan);

    connectHandler(m_ui->folderButton, &QPushButton::clicked, &MainWindow::chooseFolder);
    connectHandler(m_ui->imageButton, &QPushButton::clicked, &MainWindow::chooseImageFile);
    connectHandler(m_ui->startButton, &QPushButton::clicked, &MainWindow::startBuild);
    connectHandler(m_ui->makerLabel, &ClickableLabel::clicked, &MainWindow::openMakerPage);
    connectHandler(m_ui->translatorLabel, &ClickableLabel::clicked,
                   &MainWindow::openTranslatorPage);
    connectHandler(m_ui->charsetHelpButton, &QPushButton::clicked,
                   &MainWindow::showCharsetReference);
    if (auto* application = qobject_cast<TavrenixApplication*>(QCoreApplication::instance()))
        connect(application, &TavrenixApplication::terminating, this, &MainWindow::stopBuild);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopFolderScan();
    if (!m_building) {
        QWidget::closeEvent(event);
        return;
    }
    // The builder runs to its end and cleans up; the window closes when the build has
    // returned. Nobody waits for its success box, but a failure must still be seen.
    m_closeRequested = true;
    MessageBox::setClosing(true);
    event->ignore();
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        moveToDesktopCentre(*this);
    }
    QWidget::showEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    acceptFolderDrag(*event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    acceptFolderDrag(*event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (!acceptFolderDrag(*event))
        return;
    // The size count waits until the file manager has its drop answered.
    QMetaObject::invokeMethod(
        this,
        [this, folder = droppedFolder(event->mimeData())] {
            TavrenixApplication::runHandler([this, &folder] { setFolder(folder); });
        },
        Qt::QueuedConnection);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls())
            break;
        if (event->type() == QEvent::Drop)
            dropEvent(drop);
        else
            acceptFolderDrag(*drop);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::acceptFolderDrag(QDropEvent& event) const
{
    if (m_building || droppedFolder(event.mimeData()).isEmpty()) {
        event.ignore();
        return false;
    }
    // The folder is only read: copying is the one action that fits, when the source offers it.
    if (event.possibleActions().testFlag(Qt::CopyAction))
        event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

void MainWindow::chooseImageFile()
{
    m_imageFileChooser.exec();
    const QString fileName = m_imageFileChooser.fileName();
    if (fileName.isEmpty())
        return;
    m_ui->imageEdit->clear();
    m_ui->imageEdit->setText(fileName);
}

void MainWindow::chooseFolder()
{
    m_folderChooser.exec();
    // A cancel keeps the last folder, which is counted again: it may have changed meanwhile.
    const QString directory = m_folderChooser.directory();
    if (!directory.isEmpty())
        setFolder(directory);
}

void MainWindow::setFolder(const QString& folder)
{
    m_folderChooser.setDirectory(folder);
    m_ui->folderEdit->setText(folder);
    // A scan under way is stopped by the new one: its figures would belong to the old folder.
    m_folderScan.start(folder);
    m_waitCursor.show();
    updateStartEnabled();
}

void MainWindow::showFolderSize(qint64 total)
{
    m_ui->folderSizeLabel->setText(folderSizeText(total));
}

void MainWindow::endFolderScan(qint64 total)
{
    showFolderSize(total);
    m_waitCursor.hide();
    updateStartEnabled();
}

void MainWindow::stopFolderScan()
{
    m_folderScan.stop();
    m_waitCursor.hide();
    updateStartEnabled();
}

void MainWindow::updateStartEnabled()
{
    m_ui->startButton->setEnabled(m_startAllowed && !m_folderScan.isRunning());
}

void MainWindow::startBuild()
{
    StopRequest stop;
    const QScopedValueRollback building(m_building, true);
    const QScopedValueRollback buildStop(m_buildStop, &stop);
    m_buildFailed = false;
    m_buildOutcomeShown = false;
    const auto closeWhenAsked = qScopeGuard([this] {
        m_desktopBuildStatus.abandon(); // in case the job ended without a word
        if (!m_closeRequested)
            return;
        if (m_buildFailed)
            TavrenixApplication::raiseExitStatus(1);
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    });
    runImageBuildJob(*this, m_buildSettings, &stop);
}

void MainWindow::stopBuild()
{
    if (m_buildStop)
        m_buildStop->request();
}

void MainWindow::openMakerPage()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(CreditAddresses::MakerAddress)));
}

void MainWindow::openTranslatorPage()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(CreditAddresses::TranslatorAddress)));
}

void MainWindow::showCharsetReference()
{
    m_charsetReferenceWindow->show();
    m_charsetReferenceWindow->raise();
    m_charsetReferenceWindow->activateWindow();
}

QString MainWindow::folderText() const
{
    return m_ui->folderEdit->text();
}

QString MainWindow::outputText() const
{
    return m_ui->imageEdit->text();
}

QString MainWindow::charsetText() const
{
    return m_ui->charsetCombo->currentText();
}

QString MainWindow::labelText() const
{
    return m_ui->volumeLabelEdit->text();
}

bool MainWindow::hideBuilderOutput() const
{
    return m_ui->hideBuilderOutputCheck->isChecked();
}

void MainWindow::setStartEnabled(bool enabled)
{
    m_startAllowed = enabled;
    updateStartEnabled();
}

void MainWindow::setStartCaption(const QString& caption)
{
    m_ui->startButton->setText(caption.isEmpty() ? m_startCaption : caption);
}

void MainWindow::setProgressRange(int minimum, int maximum)
{
    m_ui->progressBar->setRange(minimum, maximum);
    // The job sets the range as a build starts; it resets it again after telling the outcome.
    if (m_building && !m_buildOutcomeShown)
        m_desktopBuildStatus.start();
}

void MainWindow::setProgressText(const QString& text)
{
    m_ui->progressBar->setFormat(text);
    m_ui->progressBar->setTextVisible(!text.isEmpty());
}

void MainWindow::setProgressPosition(int position)
{
    const QProgressBar& bar = *m_ui->progressBar;
    m_ui->progressBar->setValue(position);
    if (bar.maximum() > bar.minimum())
        m_desktopBuildStatus.setProgress(double(bar.value() - bar.minimum()) /
                                         (bar.maximum() - bar.minimum()));
}

// After a build, a message is its success and an error its failure; before one, neither
// reaches the desktop.
void MainWindow::showMessage(const QString& text, const QString& details)
{
    m_buildOutcomeShown = m_building;
    m_desktopBuildStatus.finish(true, QFileInfo(outputText()).fileName(), isActiveWindow());
    MessageBox::information(this, text, details);
}

void MainWindow::showError(const QString& text, const QString& details)
{
    m_buildOutcomeShown = m_building;
    m_desktopBuildStatus.finish(false, QFileInfo(outputText()).fileName(), isActiveWindow());
    m_buildFailed = true;
    MessageBox::critical(this, text, details);
}

bool MainWindow::askQuestion(const QString& text, const QString& details)
{
    return MessageBox::question(this, text, details);
}
