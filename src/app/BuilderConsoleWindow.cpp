#include "app/BuilderConsoleWindow.h"

#include "app/MessageBox.h"
#include "app/TavrenixApplication.h"
#include "app/WindowLook.h"
#include "ui_BuilderConsoleWindow.h"

#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>

namespace {

// Writes the text whole or not at all; the reason it could not, or nothing.
QString writeTextFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toLocal8Bit();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

BuilderConsoleWindow::BuilderConsoleWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::BuilderConsoleWindow>()),
      m_saveChooser(FileChooser::Kind::SaveFile, this)
{
    m_ui->setupUi(this);
    setWindowIcon(WindowLook::icon());
    m_ui->outputView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_saveChooser.setDefaultSuffix(QStringLiteral("txt"));
    m_saveChooser.setNameFilter(tr("Texte (*.txt)"));

    connect(m_ui->copyButton, &QPushButton::clicked, this, &BuilderConsoleWindow::copyText);
    connect(m_ui->saveButton, &QPushButton::clicked, this,
            [this] { TavrenixApplication::runHandler([this] { saveText(); }); });
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Ctrl+C stays the view's own, for a selection.
    const auto addShortcut = [this](const QKeySequence& keys, QAbstractButton* button) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), m_ui->copyButton);
    addShortcut(QKeySequence::Save, m_ui->saveButton);
    addShortcut(QKeySequence(Qt::Key_Escape), m_ui->closeButton);
}

BuilderConsoleWindow::~BuilderConsoleWindow() = default;

void BuilderConsoleWindow::startBuilder(const BuilderCommandLine& commandLine)
{
    m_pendingLines.clear();
    m_ui->outputView->clear();
    // Pasted into a shell, the three lines run the builder as Tavrenix did, for as long as its
    // directory lasts.
    const QString variable = QLatin1String(PayloadVariable);
    m_ui->outputView->appendPlainText(
        QStringLiteral("# ") +
        tr("%1 : dossier privé du générateur et de ses bibliothèques, supprimé à la fin de la "
           "génération")
            .arg(variable));
    m_ui->outputView->appendPlainText(variable + QLatin1Char('=') +
                                      shellWord(QFile::encodeName(commandLine.payloadDirectory)));
    m_ui->outputView->appendPlainText(
        commandLine.shellText(QStringLiteral("\"$") + variable + QLatin1Char('"')));
    showLineStarts();
}

// Appending moves the view to the end of the last line; the long command line would leave
// every shorter line out of sight.
void BuilderConsoleWindow::showLineStarts()
{
    m_ui->outputView->horizontalScrollBar()->setValue(0);
}

void BuilderConsoleWindow::appendOutput(const QByteArray& line)
{
    m_pendingLines.append(QString::fromLocal8Bit(line));
    // The builder's lines come in bursts: they reach the view together, once per burst.
    if (!m_showQueued) {
        m_showQueued = true;
        QMetaObject::invokeMethod(this, &BuilderConsoleWindow::showPendingLines,
                                  Qt::QueuedConnection);
    }
}

void BuilderConsoleWindow::showPendingLines()
{
    m_showQueued = false;
    if (m_pendingLines.isEmpty())
        return;
    m_ui->outputView->appendPlainText(m_pendingLines.join(QLatin1Char('\n')));
    m_pendingLines.clear();
    showLineStarts();
}

QString BuilderConsoleWindow::text() const
{
    QString all = m_ui->outputView->toPlainText();
    if (!all.isEmpty())
        all += QLatin1Char('\n');
    for (const QString& line : m_pendingLines)
        all += line + QLatin1Char('\n');
    return all;
}

void BuilderConsoleWindow::copyText()
{
    QGuiApplication::clipboard()->setText(text());
}

void BuilderConsoleWindow::saveText()
{
    m_saveChooser.open([this] {
        const QString path = m_saveChooser.path();
        if (path.isEmpty())
            return;
        // Off this thread: writing out a long console to a slow disk may take a while.
        m_saving.start(
            this, [path, text = text()] { return writeTextFile(path, text); },
            [this, path](std::optional<QString>&& problem, std::exception_ptr) {
                if (problem && problem->isEmpty())
                    return;
                MessageBox::critical(this,
                                     tr("La console n'a pas pu être enregistrée dans %1 :\n%2")
                                         .arg(path, problem ? *problem : QString()));
            });
    });
}
