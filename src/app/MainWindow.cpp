#include "app/MainWindow.h"

#include "app/BuilderConsoleWindow.h"
#include "app/CharsetReferenceWindow.h"
#include "app/CreditAddresses.h"
#include "app/DesktopPlacement.h"
#include "app/DroppedFolder.h"
#include "app/FileManager.h"
#include "app/LocaleCharset.h"
#include "app/MessageBox.h"
#include "app/TavrenixApplication.h"
#include "app/WindowLook.h"
#include "check/FolderCheckText.h"
#include "job/BuildOutcomeText.h"
#include "ui_MainWindow.h"
#include "walk/FolderSize.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QUrl>

namespace {

constexpr QSize ClientSize(510, 192);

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
    : QWidget(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_folderChooser(FileChooser::Kind::Folder, this),
      m_imageFileChooser(FileChooser::Kind::SaveFile, this), m_folderScan(this), m_waitCursor(*this)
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
    m_title = windowTitle();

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
    connectHandler(m_ui->startButton, &QPushButton::clicked, &MainWindow::startOrStopBuild);
    // Escape stops a build as the button does; outside a build it does nothing.
    auto* stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopShortcut->setContext(Qt::WindowShortcut);
    connect(stopShortcut, &QShortcut::activated, this, &MainWindow::stopBuild);
    connectHandler(m_ui->makerLabel, &ClickableLabel::clicked, &MainWindow::openMakerPage);
    connectHandler(m_ui->translatorLabel, &ClickableLabel::clicked,
                   &MainWindow::openTranslatorPage);
    connectHandler(m_ui->charsetHelpButton, &QPushButton::clicked,
                   &MainWindow::showCharsetReference);
    if (auto* application = qobject_cast<TavrenixApplication*>(QCoreApplication::instance())) {
        // The program ends once the stopped build has cleaned up and said so: the job holds
        // the event loop until then.
        connect(application, &TavrenixApplication::terminating, this, &MainWindow::stopBuild);
    }
}

MainWindow::~MainWindow()
{
    // A box or chooser still open answers nobody: what follows it would find this window gone.
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        dialog->disconnect();
        delete dialog;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopFolderScan();
    if (!m_job) {
        QWidget::closeEvent(event);
        return;
    }
    // The build runs to its end and cleans up; the window closes when it has ended. From now on
    // the program is closing: nobody waits for the success box or answers a question, but a
    // failure must still be seen. Stop still works.
    MessageBox::setClosing(true);
    setWindowTitle(tr("%1 — se fermera à la fin de la génération").arg(m_title));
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
    if (m_job || droppedFolder(event.mimeData()).isEmpty()) {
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
    m_imageFileChooser.open([this] {
        const QString fileName = m_imageFileChooser.path();
        if (fileName.isEmpty())
            return;
        m_ui->imageEdit->clear();
        m_ui->imageEdit->setText(fileName);
    });
}

void MainWindow::chooseFolder()
{
    m_folderChooser.open([this] {
        // A cancel keeps the last folder, which is counted again: it may have changed meanwhile.
        const QString directory = m_folderChooser.path();
        if (!directory.isEmpty())
            setFolder(directory);
    });
}

void MainWindow::setFolder(const QString& folder)
{
    m_folderChooser.setPath(folder);
    m_ui->folderEdit->setText(folder);
    // A scan under way is stopped by the new one: its figures would belong to the old folder.
    m_folderScan.start(folder);
    m_waitCursor.show();
    updateEnabledControls();
}

void MainWindow::showFolderSize(qint64 total)
{
    m_ui->folderSizeLabel->setText(folderSizeText(total));
}

void MainWindow::endFolderScan(qint64 total)
{
    showFolderSize(total);
    m_waitCursor.hide();
    updateEnabledControls();
}

void MainWindow::stopFolderScan()
{
    m_folderScan.stop();
    m_waitCursor.hide();
    updateEnabledControls();
}

void MainWindow::updateEnabledControls()
{
    // The window shows what is being built: what would change it waits, as drops do.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui->folderButton, m_ui->folderEdit, m_ui->imageButton, m_ui->imageEdit,
             m_ui->volumeLabelEdit, m_ui->charsetCombo, m_ui->charsetHelpButton})
        control->setEnabled(!m_buildShown);
    // During a build the button stops it; once the build has ended, it waits for the box.
    m_ui->startButton->setEnabled(m_job || (!m_buildShown && !m_folderScan.isRunning()));
}

BuildInputs MainWindow::buildInputs() const
{
    return {m_ui->folderEdit->text(),
            m_ui->imageEdit->text(),
            m_ui->charsetCombo->currentText(),
            m_ui->volumeLabelEdit->text(),
            m_ui->hideBuilderOutputCheck->isChecked(),
            m_askedBuilder};
}

void MainWindow::startOrStopBuild()
{
    if (m_job)
        stopBuild();
    else
        startBuild();
}

void MainWindow::startBuild()
{
    RequestOrRefusal made = makeBuildRequest(buildInputs());
    if (!made.request) {
        MessageBox::information(this, made.refusal);
        return;
    }
    m_job = std::make_unique<ImageBuildJob>(std::move(*made.request), m_buildSettings);
    connect(m_job.get(), &ImageBuildJob::stepChanged, this, &MainWindow::showBuildStep);
    connect(m_job.get(), &ImageBuildJob::progressChanged, this, &MainWindow::showBuildProgress);
    connect(m_job.get(), &ImageBuildJob::questionAsked, this, &MainWindow::askBeforeBuilding);
    connect(m_job.get(), &ImageBuildJob::finished, this, &MainWindow::endBuild);
    if (!m_job->request().hideBuilderOutput)
        connect(m_job.get(), &ImageBuildJob::builderStarted, this, &MainWindow::showBuilderConsole);
    m_ui->startButton->setText(tr("Arrêter"));
    m_buildShown = true;
    updateEnabledControls();
    m_desktopBuildStatus.start();
    m_job->start();
}

void MainWindow::stopBuild()
{
    if (m_job)
        m_job->cancel();
}

void MainWindow::showBuildStep(BuildStep step)
{
    m_buildStep = step;
}

void MainWindow::showBuildProgress(const BuildProgress& progress)
{
    if (progress.busy) {
        setBar(0, 0, 0, {});
        return;
    }
    QString text = buildProgressText(progress);
    if (m_buildStep == BuildStep::Verifying)
        text = tr("Vérification… %1").arg(text);
    setBar(0, 100, progress.percent, text);
    m_desktopBuildStatus.setProgress(progress.percent / 100.0);
}

void MainWindow::setBar(int minimum, int maximum, int position, const QString& text)
{
    m_ui->progressBar->setFormat(text);
    m_ui->progressBar->setTextVisible(!text.isEmpty());
    m_ui->progressBar->setRange(minimum, maximum);
    m_ui->progressBar->setValue(position);
}

void MainWindow::askBeforeBuilding(const FolderCheckReport& check)
{
    // Once the program is closing the box is dropped, answering No: nothing is built.
    const CheckMessage question = buildQuestion(check);
    MessageBox::question(this, question.text, question.details,
                         [this, asking = QPointer<ImageBuildJob>(m_job.get())](bool yes) {
                             // A termination signal may have stopped the job meanwhile.
                             if (asking && asking == m_job.get())
                                 m_job->answerQuestion(yes);
                         });
}

void MainWindow::showBuilderConsole(const BuilderCommandLine& commandLine)
{
    const bool placed = m_builderConsole != nullptr;
    if (!m_builderConsole)
        m_builderConsole = new BuilderConsoleWindow(this);
    m_builderConsole->startBuilder(commandLine);
    // The lines go with the job.
    connect(m_job.get(), &ImageBuildJob::builderOutput, m_builderConsole,
            &BuilderConsoleWindow::appendOutput);
    // Beside the window the first time; later wherever the user left it. The window keeps
    // the focus: the user may want to stop the build with Escape.
    if (!placed || !m_builderConsole->isVisible()) {
        m_builderConsole->setAttribute(Qt::WA_ShowWithoutActivating);
        m_builderConsole->show();
        if (!placed)
            moveBeside(*m_builderConsole, *this);
    }
}

void MainWindow::endBuild(const BuildOutcome& outcome)
{
    // The job goes once its signal has returned.
    std::unique_ptr<ImageBuildJob> job = std::move(m_job);
    job.release()->deleteLater();

    const OutcomeMessage message = outcomeMessage(outcome);
    m_desktopBuildStatus.finish(outcome.succeeded(), outcome.imagePath, isActiveWindow());
    if (outcome.succeeded())
        setBar(0, 100, 100, {});
    m_ui->startButton->setText(m_startCaption);
    updateEnabledControls();
    const bool closing = MessageBox::isClosing();
    if (closing && message.kind == OutcomeMessage::Kind::Error)
        TavrenixApplication::raiseExitStatus(1);
    const MessageBox::Closed afterBox = [this, closing] {
        setBar(0, 100, 0, {});
        m_buildShown = false;
        updateEnabledControls();
        if (closing)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    };
    // A success's box: the image is one click away.
    if (message.kind == OutcomeMessage::Kind::Information)
        MessageBox::informationWithAction(
            this, message.text, message.details, tr("Ouvrir le dossier"),
            [this, image = outcome.imagePath] { showInFileManager(image, this); }, afterBox);
    else if (message.kind == OutcomeMessage::Kind::Error)
        MessageBox::critical(this, message.text, message.details, afterBox);
    else
        afterBox();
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
