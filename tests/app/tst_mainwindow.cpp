/*
 * Drives the main window through its own widgets: it answers the folder and image choosers, clicks
 * the start button, and compares fields, cursors, message boxes and the finished images with what
 * is expected. init() gives each test a new temporary folder, window and box recorder, and
 * cleanup() takes them down and fails the test if a chooser asked an unexpected question. An
 * answer to a chooser is queued before the click that opens it. Folder sizes arrive later from a
 * FolderScan on other threads, so a test waits for the scan before reading them. Where timing
 * matters, a WalkGate holds a scan and a paced builder spreads out a build's progress.
 */
#include "app/ApplicationTitle.h"
#include "app/CharsetReferenceWindow.h"
#include "app/DesktopPlacement.h"
#include "app/FileChooser.h"
#include "app/LocaleCharset.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "builders/EmbeddedBuilders.h"
#include "common/HeldWalk.h"
#include "common/TestSupport.h"
#include "common/UnreadableEntries.h"
#include "common/WindowTestSupport.h"
#include "walk/FolderScan.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <clocale>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::writeFile;
using WindowTestSupport::BoxRecorder;
using WindowTestSupport::clickStartAndWait;
using WindowTestSupport::control;
using WindowTestSupport::ShownBox;

namespace {

// Builds with the embedded builder telling its progress many times over on 25 MB.
ImageBuildSettings pacedBuilder()
{
    ImageBuildSettings settings;
    // Tests that look at the bar or the start button in the middle of a build use these settings
    // with a 25,000,000 byte source file, so that there are values between 0 and 100 to observe.
    settings.builderResource = TestSupport::PacedBuilder;
    return settings;
}

// Confirms a file or folder in a chooser as a user would. A question that the chooser asks on
// confirming (file exists, folder not found) is answered "no"; its text is returned.
QString confirmChoice(QFileDialog& dialog, const QString& file)
{
    // Stays null when the chooser asks nothing. cleanup() relies on this to tell a silent choice
    // from an unexpected question.
    QString question;
    // Set up before accept(), because a question would run its own event loop inside that call and
    // nothing after it would run until the box is answered. The timer fires in that inner loop,
    // reads the text and rejects the box.
    QTimer::singleShot(0, &dialog, [&question] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->reject();
        }
    });
    dialog.selectFile(file);
    // The cast only gets past the access check: accept() is virtual, so QFileDialog's own version
    // still runs, with its checks for existing files and missing folders.
    static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    return question;
}

// Watches for modal dialogs from the test's own loop. A dialog that ran an event loop of its own
// would be seen from inside that loop: it is then counted and closed, so that the test fails
// instead of waiting for a user.
class NestedDialogWatch
{
public:
    // Notes the loop depth at which the watch is made, so it has to be created in the test
    // function itself and not inside a slot that runs in a deeper loop.
    NestedDialogWatch() : m_outerLevel(QThread::currentThread()->loopLevel())
    {
        m_timer.setInterval(5);
        // The timer belongs to the thread, not to one loop, so it also fires inside a loop that a
        // dialog started. That is what lets it close a dialog whose exec() is blocking the test.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // With the watch made at level 0, a dialog opened by show() or open() leaves the level
            // at 0 and is ignored, while exec() raises it to 1 and is counted. QSignalSpy::wait()
            // also runs a loop, so while a modal dialog is meant to stay open, wait with
            // qWaitFor() or the QTRY macros instead.
            if (modal && QThread::currentThread()->loopLevel() > m_outerLevel) {
                ++m_nested;
                modal->close();
            }
        });
        m_timer.start();
    }
    int nestedDialogs() const { return m_nested; }

private:
    // Declared before the counters it updates. It starts in the constructor's body, after every
    // member has its value.
    QTimer m_timer;
    int m_outerLevel;
    int m_nested = 0;
};

// The modal dialog of the given kind on screen, once one is; nullptr if none comes in time.
template <typename Dialog> Dialog* waitForModal(int timeoutMs = 10'000)
{
    Dialog* dialog = nullptr;
    // The predicate looks up the modal widget anew at each poll. A modal of another type casts to
    // nullptr, so the wait goes on until one of the wanted type is visible or the time is up.
    [[maybe_unused]] const bool shown = QTest::qWaitFor(
        [&dialog] {
            dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible();
        },
        timeoutMs);
    return dialog;
}

// A tree of many small files, made with raw calls for speed; returns the sum of their sizes.
qint64 makeLargeTree(const QString& root, int folders, int filesPerFolder)
{
    // The root has to be new or free of names like d0, since mkdirat() fails on an existing folder
    // and that ends the run.
    QDir().mkpath(root);
    // With the root held open, the names below it are resolved from this descriptor, and the long
    // temporary path is not walked again for each file. A failure calls qFatal because QVERIFY
    // returns without a value, which this function cannot do.
    const int top = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    if (top < 0)
        qFatal("cannot open %s", qPrintable(root));
    qint64 total = 0;
    for (int i = 0; i < folders; ++i) {
        const QByteArray folder = "d" + QByteArray::number(i);
        if (::mkdirat(top, folder.constData(), 0755) != 0)
            qFatal("cannot create %s", folder.constData());
        for (int j = 0; j < filesPerFolder; ++j) {
            const QByteArray file = folder + "/f" + QByteArray::number(j);
            // The folder part of the name, such as d3/f7, is relative to the root's descriptor.
            // ftruncate() then gives the file its size without writing any data: f0 is empty and
            // f99 is 99 bytes long.
            const int fd = ::openat(top, file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::ftruncate(fd, j) != 0)
                qFatal("cannot create %s", file.constData());
            ::close(fd);
            // File j holds j bytes, so 100 files make 0 + 1 + ... + 99 = 4950 bytes a folder, and
            // 30 folders make 148500.
            total += j;
        }
    }
    ::close(top);
    return total;
}

// An event filter that hands each event to a function.
class EventCounter : public QObject
{
public:
    explicit EventCounter(std::function<bool(QObject*, QEvent*)> filter)
        : m_filter(std::move(filter))
    {}
    // The function's result is the filter's result: true would swallow the event, so a function
    // that just counts has to return false to let the widget still receive it.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_filter;
};

// Receives the addresses that the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of arrival and with repeats, so a test sees an address opened twice or by
    // the wrong click.
    QList<QUrl> opened;

public slots:
    // Called by its name through the meta-object system, as setUrlHandler() takes the method as a
    // string. It has to remain a slot named open with a QUrl argument.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

// QtTest runs each private slot as a test, with init() before and cleanup() after it, and once per
// row where a slot of the same name ending in _data supplies rows. The helpers therefore stand in
// a plain private section. A new slot in the list above becomes a test by being declared.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialState_data();
    void initialState();
    void charsetList();
    void initialCharsetFollowsTheLocale_data();
    void initialCharsetFollowsTheLocale();
    void tabOrder();
    void labelEditTakesAtMost31Characters_data();
    void labelEditTakesAtMost31Characters();
    void pathEditsAreReadOnlyButCopyable_data();
    void pathEditsAreReadOnlyButCopyable();
    void folderChooser();
    void saveChooser();
    void refusals_data();
    void refusals();
    void buildFromTheStartButton();
    void folderChosenThroughALink_data();
    void folderChosenThroughALink();
    void refusedFolderThenBuilt();
    void privateEntriesAskedAbout_data();
    void privateEntriesAskedAbout();
    void folderScanLeavesTheWindowAnswering();
    void anotherFolderDuringAScan();
    void closingDuringAScan();
    void startWaitsForBothBuildAndScan();
    void unreadableEntriesQuestion_data();
    void unreadableEntriesQuestion();
    void creditLabels_data();
    void creditLabels();
    void charsetWindowFromTheQuestionButton();
    void dialogsLeaveTheEventLoopTurning();

private:
    void showWindow();
    void chooseFolder(const QString& folder);
    // Clicks the folder button and confirms the folder, leaving its scan to run.
    void startChoosingFolder(const QString& folder);
    // Waits until the chosen folder's size is shown: it is counted on other threads.
    void waitForFolderScan();
    // Never returns nullptr: it ends the run if the window has no scan, so callers use the result
    // unchecked.
    FolderScan* folderScan() const;
    void chooseOutput(const QString& file);
    // Turns a relative name into an absolute path inside the test's temporary folder, which is the
    // form the window's fields show and are compared with.
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    // The members are declared in the order in which they depend on each other, so that
    // destruction in reverse takes the recorder first, then the window, then the folder, as
    // cleanup() does.
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_window;
    // Its callback from init() reads m_window, so it must not outlive the window. Tests with needs
    // of their own replace it, and dialogsLeaveTheEventLoopTurning() removes it.
    std::unique_ptr<BoxRecorder> m_recorder;
    QStringList m_questions; // asked by the choosers on confirming
};

// Runs before each data row as well, so no row sees a folder, choice or box left by the one
// before.
void TestMainWindow::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_window = std::make_unique<MainWindow>();
    m_questions.clear();
    // Notes the start button and the bar at the time a box is up. Both change once the box is
    // answered, so a test could not read these values after clickStartAndWait() has returned.
    m_recorder = std::make_unique<BoxRecorder>([this](ShownBox& box) {
        box.startEnabled = control<QPushButton>(*m_window, "startButton")->isEnabled();
        box.position = control<QProgressBar>(*m_window, "progressBar")->value();
    });
}

// Runs after a failed test too, so it has to cope with members that a test has already reset.
void TestMainWindow::cleanup()
{
    // Choices that raised no question left null strings in the list. Once they are removed, what
    // remains is the text of questions a test did not expect, and it becomes the failure message.
    m_questions.removeAll(QString());
    QVERIFY2(m_questions.isEmpty(), qPrintable(m_questions.join(QLatin1Char('\n'))));
    // Goes before the window, which its callback dereferences.
    m_recorder.reset();
    // Clears answers that were queued but not used. Some of them capture a test's local variables
    // by reference, and one left behind would otherwise answer a chooser in a later test.
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, {});
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, {});
    // The window goes before the temporary folder, so the files are not removed beneath a window
    // that still refers to them.
    m_window.reset();
    m_work.reset();
}

// QVERIFY in a helper returns from the helper alone: the test is marked as failed, but its next
// lines still run. The same holds for waitForFolderScan().
void TestMainWindow::showWindow()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// For tests that need the folder settled: on return its scan has ended, so the size is shown and
// the start button is no longer held back by the count.
void TestMainWindow::chooseFolder(const QString& folder)
{
    startChoosingFolder(folder);
    waitForFolderScan();
}

void TestMainWindow::startChoosingFolder(const QString& folder)
{
    // The answer has to be in place before the click, as it is what confirms the chooser that the
    // click opens. The folder is captured by value, so the function does not depend on this call's
    // argument.
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, [this, folder](QFileDialog& dialog) {
        m_questions.append(confirmChoice(dialog, folder));
    });
    QTest::mouseClick(control<QPushButton>(*m_window, "folderButton"), Qt::LeftButton);
}

void TestMainWindow::waitForFolderScan()
{
    // A scan that is already over would not emit finished again, and waiting for the signal would
    // then run into the 60 second limit and fail the test.
    if (!folderScan()->isRunning())
        return;
    QSignalSpy finished(folderScan(), &FolderScan::finished);
    QVERIFY(finished.wait(60'000));
}

FolderScan* TestMainWindow::folderScan() const
{
    // Found by object name among the window's children, so renaming that object in the window
    // breaks the scan tests here. Ending the run is clearer than a crash on nullptr in a caller.
    auto* scan = m_window->findChild<FolderScan*>(QStringLiteral("folderScan"));
    if (!scan)
        qFatal("no folder scan");
    return scan;
}

// Needs no wait afterwards, unlike a folder: an output file is not counted, and its field can be
// read as soon as the click returns.
void TestMainWindow::chooseOutput(const QString& file)
{
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, [this, file](QFileDialog& dialog) {
        m_questions.append(confirmChoice(dialog, file));
    });
    QTest::mouseClick(control<QPushButton>(*m_window, "imageButton"), Qt::LeftButton);
}

// One row for each control that initialState() looks up by object name, with the text it shows
// before the user has done anything.
void TestMainWindow::initialState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("volumeLabelCaption") << "volumeLabelCaption"
                                        << "Nom de l'image ISO :";
    QTest::newRow("makerLabel") << "makerLabel"
                                << "Made By Ostrawel";
    QTest::newRow("folderSizeLabel") << "folderSizeLabel"
                                     << "0";
    QTest::newRow("folderSizeCaption") << "folderSizeCaption"
                                       << "Taille en Octets:";
    QTest::newRow("translatorLabel") << "translatorLabel"
                                     << "Traduit par Pellorin";
    QTest::newRow("charsetCaption") << "charsetCaption"
                                    << "Charset :";
    QTest::newRow("folderButton") << "folderButton"
                                  << "Dossier à Convertir";
    QTest::newRow("imageButton") << "imageButton"
                                 << "ISO de Destination";
    QTest::newRow("startButton") << "startButton"
                                 << "Générer l'ISO";
    QTest::newRow("folderEdit") << "folderEdit"
                                << "";
    QTest::newRow("imageEdit") << "imageEdit"
                               << "";
    QTest::newRow("volumeLabelEdit") << "volumeLabelEdit"
                                     << "Image ISO";
    QTest::newRow("hideBuilderOutputCheck") << "hideBuilderOutputCheck"
                                            << "Masquer Mkisofs";
    QTest::newRow("charsetCombo") << "charsetCombo"
                                  << "UTF-8";
    QTest::newRow("charsetHelpButton") << "charsetHelpButton"
                                       << "?";
    // A progress bar is none of the kinds whose text initialState() reads, so the text stays null
    // there and matches this null string. The row still checks that the bar is visible and
    // enabled.
    QTest::newRow("progressBar") << "progressBar" << QString();
}

void TestMainWindow::initialState()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    showWindow();
    const auto* widget = control<QWidget>(*m_window, qPrintable(name));
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());

    // Filled by the first cast that fits. QAbstractButton covers the check box as well as the push
    // buttons, so hideBuilderOutputCheck needs no branch of its own.
    QString shown;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        shown = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        shown = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        shown = edit->text();
    else if (const auto* comboBox = qobject_cast<const QComboBox*>(widget))
        shown = comboBox->currentText();
    // QString's comparison treats null and empty as equal, so an empty path field matches the rows
    // that give an empty text.
    QCOMPARE(shown, text);

    // The window itself, and what holds no caption.
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("Tavrenix v1.4 Fr - traduit by Pellorin || www.pellorin.example"));
    // Equal minimum and maximum sizes are what make the window's size fixed, in line with the
    // missing maximise button below.
    QCOMPARE(m_window->minimumSize(), QSize(510, 192));
    QCOMPARE(m_window->maximumSize(), QSize(510, 192));
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!m_window->windowIcon().isNull());
    // The frame's size is used, not the client area's, so title bar and borders count in the
    // centring. The virtual geometry spans the joined screens of a desktop, not just the one the
    // window is on.
    QCOMPARE(m_window->pos(), desktopCentredPosition(m_window->screen()->virtualGeometry(),
                                                     m_window->frameGeometry().size()));
    QVERIFY(control<QLineEdit>(*m_window, "folderEdit")->isReadOnly());
    QVERIFY(control<QLineEdit>(*m_window, "imageEdit")->isReadOnly());
    QVERIFY(!control<QLineEdit>(*m_window, "volumeLabelEdit")->isReadOnly());
    QCOMPARE(control<QLineEdit>(*m_window, "volumeLabelEdit")->maxLength(), 31);
    QVERIFY(control<QCheckBox>(*m_window, "hideBuilderOutputCheck")->isChecked());
    const auto* bar = control<QProgressBar>(*m_window, "progressBar");
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!bar->isTextVisible());
    QVERIFY(control<QLabel>(*m_window, "makerLabel")->font().bold());

    // Only the main window is shown; the charset window exists, hidden.
    QWidgetList shownWindows;
    // topLevelWidgets() also lists hidden windows, so visibility is tested before one is counted.
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel->isVisible())
            shownWindows.append(topLevel);
    }
    QCOMPARE(shownWindows, QWidgetList{m_window.get()});
    QVERIFY(m_window->findChild<CharsetReferenceWindow*>(QStringLiteral("CharsetReferenceWindow")));
}

void TestMainWindow::charsetList()
{
    auto* comboBox = control<QComboBox>(*m_window, "charsetCombo");
    // The count is written out here although the items are compared below: if window and
    // offeredCharsetItems() lost an item together, that comparison alone would still pass.
    QCOMPARE(comboBox->count(), 55);
    // A build without the window offers the same items.
    QStringList items;
    for (int i = 0; i < comboBox->count(); ++i)
        items.append(comboBox->itemText(i));
    QCOMPARE(items, offeredCharsetItems());
    QVERIFY(!comboBox->isEditable());
    QCOMPARE(comboBox->maxVisibleItems(), 8);

    // Keys pick items only; an item's text arrives with its trailing blank.
    showWindow();
    comboBox->setFocus();
    // A combo box that is not editable collects keys typed in quick succession into one prefix and
    // selects the item that starts with it. The expected text has one blank more than what was
    // typed.
    QTest::keyClicks(comboBox, QStringLiteral("KOI8-R"));
    QCOMPARE(comboBox->currentText(), QStringLiteral("KOI8-R "));
    // Indexes start at 0, so this is the ninth item, and it carries the trailing blank as well.
    comboBox->setCurrentIndex(8);
    QCOMPARE(comboBox->currentText(), QStringLiteral("iso8859-9 "));
}

void TestMainWindow::initialCharsetFollowsTheLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("charset");

    QTest::newRow("UTF-8") << QByteArray("C.UTF-8") << "UTF-8";
    // The C locale's charset has no item of its own in the list, so the window falls back to
    // iso8859-1.
    QTest::newRow("ASCII: none offered") << QByteArray("C") << "iso8859-1";
}

void TestMainWindow::initialCharsetFollowsTheLocale()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, charset);

    // Copied into a QByteArray because setlocale() returns a pointer into storage that a later
    // call may overwrite, and the name is needed to restore the locale.
    const QByteArray saved = std::setlocale(LC_CTYPE, nullptr);
    // Fails the test where the system lacks the locale. setlocale() then returns null and leaves
    // the current one in force, so there is nothing to restore.
    QVERIFY(std::setlocale(LC_CTYPE, locale.constData()));
    // A second window is needed: m_window was built by init() under the locale of the test run,
    // and the charset is picked during construction.
    MainWindow window;
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
    // later tests in the wrong locale.
    std::setlocale(LC_CTYPE, saved.constData());
    QCOMPARE(control<QComboBox>(window, "charsetCombo")->currentText(), charset);
}

void TestMainWindow::tabOrder()
{
    showWindow();
    m_window->activateWindow();
    // Keyboard focus is given in an active window. Without this wait focusWidget() could still be
    // null in the first round.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    control<QPushButton>(*m_window, "folderButton")->setFocus();

    QStringList visited;
    // Nine controls take part, and the tenth round shows that Tab leads from the last one back to
    // the first.
    for (int i = 0; i < 10; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // The name is noted before Tab is sent, so the list begins with the button focused above.
        // The credit labels and the bar must not turn up in it.
        visited.append(focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, QStringList({"folderButton", "imageButton", "startButton", "folderEdit",
                                   "imageEdit", "volumeLabelEdit", "hideBuilderOutputCheck",
                                   "charsetCombo", "charsetHelpButton", "folderButton"}));
}

void TestMainWindow::labelEditTakesAtMost31Characters_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("label");

    // Forty characters: ten digits, 26 lower case letters and ABCD. Its first 31 are the digits
    // and the letters a to u.
    const QString long40 = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCD");
    QTest::newRow("typed") << false << long40 << long40.left(31);
    QTest::newRow("pasted") << true << long40 << long40.left(31);
    // Exactly at the limit, to show that the last permitted character is still taken.
    QTest::newRow("31 typed") << false << long40.left(31) << long40.left(31);
    // Types nothing after the field has been cleared, so it checks that the default label can be
    // removed altogether.
    QTest::newRow("emptied") << false << QString() << QString();
}

void TestMainWindow::labelEditTakesAtMost31Characters()
{
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, label);

    showWindow();
    auto* edit = control<QLineEdit>(*m_window, "volumeLabelEdit");
    edit->setFocus();
    // The field starts with "Image ISO", nine characters. Without clearing it first only 22 more
    // would fit, and the result would not be the input's first 31.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Typing inserts one character at a time while pasting inserts the whole text at once, so the
    // limit is tried on both ways in.
    if (paste) {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, input);
    }
    QCOMPARE(edit->text(), label);
}

void TestMainWindow::pathEditsAreReadOnlyButCopyable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folderEdit") << "folderEdit";
    QTest::newRow("imageEdit") << "imageEdit";
}

void TestMainWindow::pathEditsAreReadOnlyButCopyable()
{
    QFETCH(QString, name);

    // The folder has to exist, or the chooser would ask about it on confirming and cleanup() would
    // report the question.
    QDir().mkpath(path("source"));
    showWindow();
    // Both paths are chosen in either row, so whichever field the row names has a text to protect.
    chooseFolder(path("source"));
    chooseOutput(path("image.iso"));
    auto* edit = control<QLineEdit>(*m_window, qPrintable(name));
    const QString chosen = edit->text();
    // Guards the comparisons below, which an empty field would pass without showing anything.
    QVERIFY(!chosen.isEmpty());

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("typed"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Serves twice: it is the text that must not be pasted into the field, and it makes sure that
    // the clipboard differs from the path before the copy is tried.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), chosen);

    // A read-only QLineEdit still accepts selecting and copying. The clipboard held "pasted" until
    // here, so finding the path in it shows that the copy took place.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), chosen);
}

void TestMainWindow::folderChooser()
{
    writeFile(path("one/a.bin"), QByteArray(1000, 'a'));
    // A hidden file in a subfolder, so that the expected 1000 + 536 = 1536 bytes come out only if
    // the scan goes down into folders and includes hidden names.
    writeFile(path("one/sub/.hidden"), QByteArray(536, 'h'));
    writeFile(path("two/b.bin"), QByteArray(10, 'b'));
    struct Step
    {
        const char* confirm;           // nullptr: the user cancels
        const char* selectedOnOpening; // nullptr: no folder chosen yet
        const char* folderShown;
        const char* sizeShown;
        const char* growsBefore = nullptr; // a file of 5 bytes added before the step
    };
    // The steps share one window, so each starts from the choice the former left. In the last one
    // "grown" adds 5 bytes to the 10 of b.bin, and the size shown becomes 15 although the user
    // cancels.
    const Step steps[] = {
        {nullptr, nullptr, "", "0"},
        {"one", nullptr, "one", "1536"},
        {nullptr, "one", "one", "1536"},
        {"two", "one", "two", "10"},
        {nullptr, "two", "two", "15", "two/grown.bin"}, // a cancel counts the folder anew
    };

    showWindow();
    auto* editFolder = control<QLineEdit>(*m_window, "folderEdit");
    auto* start = control<QPushButton>(*m_window, "startButton");
    const auto* maker = control<QLabel>(*m_window, "makerLabel");
    for (const Step& step : steps) {
        if (step.growsBefore)
            writeFile(path(step.growsBefore), "grown");
        const QString confirm = step.confirm ? path(step.confirm) : QString();
        // Filled by the answer while the chooser is open and compared after the click, because a
        // failing QCOMPARE inside the lambda would leave the lambda and not the test.
        QString title;
        QString selectedOnOpening;
        bool directoryMode = false;
        FileChooser::setNextAnswer(FileChooser::Kind::Folder, [&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            directoryMode = dialog.fileMode() == QFileDialog::Directory;
            // value(0) gives a null string when nothing is selected, where indexing an empty list
            // would be an error.
            selectedOnOpening = dialog.selectedFiles().value(0);
            if (confirm.isEmpty()) {
                dialog.reject();
                return;
            }
            m_questions.append(confirmChoice(dialog, confirm));
        });
        QTest::mouseClick(control<QPushButton>(*m_window, "folderButton"), Qt::LeftButton);

        const QString where = QStringLiteral("after confirming %1").arg(step.confirm);
        QCOMPARE(title, QStringLiteral("Choisissez le répertoire à convertir en ISO"));
        QVERIFY(directoryMode);
        // Where the step gives no path, no folder has been chosen yet, and what the chooser
        // preselects then is left unchecked.
        if (step.selectedOnOpening)
            QCOMPARE(selectedOnOpening, path(step.selectedOnOpening));
        // folderShown is an empty text, not nullptr, where nothing is shown. Its first character
        // is therefore tested, and path() is not called, as it would give the temporary folder
        // itself.
        const QString shown = *step.folderShown ? path(step.folderShown) : QString();
        QVERIFY2(editFolder->text() == shown, qPrintable(where + ": " + editFolder->text()));

        // A shown folder is counted on other threads: until its size is known, the start
        // button waits and the wait cursor covers the window, controls with cursors included.
        const bool scanning = !shown.isEmpty();
        // The first step cancels with an empty field, so nothing is counted. The third cancels as
        // well, but "one" is already shown and is counted again.
        QCOMPARE(folderScan()->isRunning(), scanning);
        QCOMPARE(start->isEnabled(), !scanning);
        QCOMPARE(m_window->cursor().shape(), scanning ? Qt::WaitCursor : Qt::ArrowCursor);
        QCOMPARE(editFolder->cursor().shape(), scanning ? Qt::WaitCursor : Qt::ArrowCursor);
        // The label has a pointing hand of its own, which would stay visible over a wait cursor
        // set on the window alone. It therefore has to change with the window and get its hand
        // back afterwards.
        QCOMPARE(maker->cursor().shape(), scanning ? Qt::WaitCursor : Qt::PointingHandCursor);
        waitForFolderScan();
        QCOMPARE(control<QLabel>(*m_window, "folderSizeLabel")->text(),
                 QString::fromLatin1(step.sizeShown));
        QVERIFY(start->isEnabled());
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(editFolder->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(maker->cursor().shape(), Qt::PointingHandCursor);
        // The wait cursor belongs to the widgets. An application-wide override cursor would also
        // cover other windows and stay until someone restores it, so none may be set here.
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    QVERIFY(m_recorder->boxes.isEmpty());
}

void TestMainWindow::saveChooser()
{
    // Its content is compared at the end, to show that choosing an existing file does not touch
    // it.
    writeFile(path("out/existing.iso"), "an earlier image");
    struct Step
    {
        const char* typed;             // nullptr: the user cancels
        const char* filledInOnOpening; // nullptr: no file chosen yet
        const char* outputShown;
    };
    // A name without an extension gains .iso from the chooser's default suffix, while archive.tar
    // keeps the extension the user gave. The two cancelled steps must leave the field as it was.
    const Step steps[] = {
        {nullptr, nullptr, ""},
        {"out/image.iso", nullptr, "out/image.iso"},
        {nullptr, "out/image.iso", "out/image.iso"},
        {"out/no-extension", "out/image.iso", "out/no-extension.iso"},
        {"out/existing.iso", "out/no-extension.iso", "out/existing.iso"},
        {"out/archive.tar", "out/existing.iso", "out/archive.tar"},
    };

    showWindow();
    auto* editOutput = control<QLineEdit>(*m_window, "imageEdit");
    for (const Step& step : steps) {
        const QString typed = step.typed ? path(step.typed) : QString();
        QString filledIn;
        bool saveMode = false;
        QStringList filters;
        QString defaultSuffix;
        // Held locally and not added to m_questions, so that a question about an existing file
        // fails at the step that caused it and not in cleanup().
        QString question;
        FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, [&](QFileDialog& dialog) {
            saveMode = dialog.acceptMode() == QFileDialog::AcceptSave;
            filters = dialog.nameFilters();
            defaultSuffix = dialog.defaultSuffix();
            filledIn = dialog.selectedFiles().value(0);
            if (typed.isEmpty()) {
                dialog.reject();
                return;
            }
            question = confirmChoice(dialog, typed);
        });
        QTest::mouseClick(control<QPushButton>(*m_window, "imageButton"), Qt::LeftButton);

        QVERIFY(saveMode);
        QCOMPARE(filters, QStringList{QStringLiteral("*.iso (*.iso)")});
        QCOMPARE(defaultSuffix, QStringLiteral("iso"));
        QCOMPARE(question, QString()); // an existing file is taken without asking
        if (step.filledInOnOpening)
            QCOMPARE(filledIn, path(step.filledInOnOpening));
        const QString shown = *step.outputShown ? path(step.outputShown) : QString();
        QVERIFY2(editOutput->text() == shown,
                 qPrintable(QStringLiteral("%1: %2").arg(step.typed, editOutput->text())));
    }
    QCOMPARE(TestSupport::readFile(path("out/existing.iso")), QByteArray("an earlier image"));
}

// The rows give paths relative to the temporary folder, and an empty text means that the choice is
// not made.
void TestMainWindow::refusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing chosen") << ""
                                    << ""
                                    << "Please select a folder.";
    // The folder is asked for first even if an output is present, so this row gets the same
    // message as the one without any choice.
    QTest::newRow("only the output") << ""
                                     << "image.iso"
                                     << "Please select a folder.";
    QTest::newRow("only the folder") << "source"
                                     << ""
                                     << "Please select the iso output.";
    // The output lies two levels down, so a comparison with the output's direct parent folder
    // would not be enough to refuse it.
    QTest::newRow("output inside the folder") << "source"
                                              << "source/sub/image.iso"
                                              << "Select an output path out of the folder path";
}

void TestMainWindow::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, output);
    QFETCH(QString, message);

    // Made for every row, so that the subfolder for the output inside the folder exists and the
    // chooser has no reason to ask.
    writeFile(path("source/sub/a.txt"), "a");
    showWindow();
    if (!folder.isEmpty())
        chooseFolder(path(folder));
    if (!output.isEmpty())
        chooseOutput(path(output));
    auto* bar = control<QProgressBar>(*m_window, "progressBar");
    int barChanges = 0;
    // Connected after the choices and before the click. A refused start must not move the bar at
    // all, not even to a value it then takes back.
    connect(bar, &QProgressBar::valueChanged, this, [&barChanges] { ++barChanges; });
    QVERIFY(clickStartAndWait(*m_window));

    QCOMPARE(m_recorder->boxes.size(), 1);
    const ShownBox box = m_recorder->boxes.first();
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, applicationTitle(QCoreApplication::applicationFilePath()));
    // No build stands behind this box, so the start button is still enabled.
    // buildFromTheStartButton() expects the opposite for the box that ends a build.
    QVERIFY(box.startEnabled);
    QVERIFY(control<QPushButton>(*m_window, "startButton")->isEnabled());
    QCOMPARE(barChanges, 0);
    // An empty output is excluded first, because path() would then name the temporary folder,
    // which exists.
    QVERIFY(output.isEmpty() || !QFileInfo::exists(path(output)));
}

void TestMainWindow::buildFromTheStartButton()
{
    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    m_window->setBuildSettings(pacedBuilder());
    // An accented name in a subfolder, looked for again in the listing at the end to show that
    // both the folder and the name reach the image intact.
    writeFile(path("source/dossier/été.txt"), "accents");
    QDir().mkpath(path("out"));
    showWindow();
    chooseFolder(path("source"));
    // Given without an extension, so the build also shows that the name completed by the chooser
    // is the one written.
    chooseOutput(path("out/image"));
    QCOMPARE(control<QLineEdit>(*m_window, "imageEdit")->text(), path("out/image.iso"));

    auto* start = control<QPushButton>(*m_window, "startButton");
    auto* bar = control<QProgressBar>(*m_window, "progressBar");
    // The three lists get one entry per change of the bar, so an index means the same moment in
    // each. With positions {10, 60, 100, 0} the first two captions have to be the stop caption,
    // and the entries for 100 and 0 are left out of that check.
    QList<int> positions;
    QStringList startCaptionsAt;
    QStringList texts;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        positions.append(value);
        // A disabled button is recorded as a null string, so a caption counts only when it could
        // really be clicked.
        startCaptionsAt.append(start->isEnabled() ? start->text() : QString());
        texts.append(bar->isTextVisible() ? bar->format() : QString());
    });
    QVERIFY(start->isEnabled());
    // Returns once the build and its box are over, so the recorder and the three lists are
    // complete from here on.
    QVERIFY(clickStartAndWait(*m_window));

    QCOMPARE(m_recorder->boxes.size(), 1);
    const ShownBox done = m_recorder->boxes.first();
    QCOMPARE(done.text.section('\n', 0, 0), QStringLiteral("All Done !"));
    QCOMPARE(done.icon, QMessageBox::Information);
    QVERIFY(!done.startEnabled);
    QCOMPARE(done.position, 100);
    QVERIFY(start->isEnabled());
    QCOMPARE(bar->value(), 0);

    // The bar climbs with the builder's lines and the verification that follows them, to 100,
    // and returns to 0 once the box is gone.
    QVERIFY2(positions.size() >= 3, qPrintable(QString::number(positions.size())));
    QCOMPARE(positions.last(), 0);
    // Drops the return to 0 after the box, so that 100 has to be the last value of the build
    // itself: {10, 60, 100, 0} becomes {10, 60, 100}.
    const QList<int> during = positions.first(positions.size() - 1);
    QCOMPARE(during.last(), 100);
    // Allows the bar to fall back once, for example {20, 90, 40, 100} with the runs 20, 90 and 40,
    // 100. A bar that jumped back more often would make three runs or more.
    QVERIFY(TestSupport::ascendingRuns(during).size() <= 2);
    QVERIFY(during.first() > 0 && during.first() < 100);
    // The bar tells the builder's figure and, as soon as the builder gives it (genisoimage from
    // its first line, xorriso after its first seconds), its estimate of the finish; at rest,
    // nothing.
    QVERIFY2(texts.first().startsWith(QStringLiteral("%1 %").arg(during.first())),
             qPrintable(texts.first()));
    QVERIFY2(
        !texts.filter(QRegularExpression(QStringLiteral("^\\d+ % — fin estimée à \\d"))).isEmpty(),
        qPrintable(texts.join(u'\n')));
    QCOMPARE(texts.last(), QString());
    // During the build the button stops it; it starts builds again only after the box, when
    // the bar has returned to 0.
    QCOMPARE(startCaptionsAt.first(positions.size() - 2),
             QStringList(positions.size() - 2, QStringLiteral("Arrêter")));
    QCOMPARE(start->text(), QStringLiteral("Générer l'ISO"));

    // The -R option lists Rock Ridge names, which keep case, length and accents where the plain
    // ISO 9660 names would not.
    const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", path("out/image.iso")});
    QVERIFY2(listing.contains("/big.bin") && listing.contains("/dossier/été.txt"),
             listing.constData());
    // The label field was left alone, so the image must carry the window's default label.
    QVERIFY(
        TestSupport::isoinfo({"-d", "-i", path("out/image.iso")}).contains("Volume id: Image ISO"));
}

// A folder chosen through a link is built as the folder it leads to, by either builder; the
// window keeps the path as chosen, with the size of what it leads to.
void TestMainWindow::folderChosenThroughALink_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::newRow("genisoimage") << BuilderKind::Genisoimage;
    QTest::newRow("xorriso") << BuilderKind::Xorriso;
}

void TestMainWindow::folderChosenThroughALink()
{
    QFETCH(BuilderKind, builder);
    // Skips the row and does not fail it, since a program may be built with one builder embedded
    // and not the other.
    if (!embeddedBuilders().contains(builder))
        QSKIP("this build does not embed that builder");
    writeFile(path("src/real/a.txt"), "a");
    writeFile(path("src/real/sub/b.txt"), "bb");
    // The target is relative and is resolved from the link's own folder, so it means src/real
    // whatever the current directory is.
    QVERIFY(QFile::link(QStringLiteral("real"), path("src/lien")));
    QDir().mkpath(path("out"));
    m_window->setBuilder(builder);
    showWindow();
    chooseFolder(path("src/lien"));
    chooseOutput(path("out/image.iso"));
    QCOMPARE(control<QLineEdit>(*m_window, "folderEdit")->text(), path("src/lien"));
    // One byte in a.txt and two in b.txt make 3. The size of the link itself must not be what is
    // counted.
    QVERIFY2(control<QLabel>(*m_window, "folderSizeLabel")->text().startsWith(u'3'),
             qPrintable(control<QLabel>(*m_window, "folderSizeLabel")->text()));

    QVERIFY(clickStartAndWait(*m_window));

    QCOMPARE(m_recorder->boxes.size(), 1);
    const ShownBox done = m_recorder->boxes.first();
    QCOMPARE(done.icon, QMessageBox::Information);
    QVERIFY2(done.text.startsWith(QStringLiteral("All Done !\nThe image was read back and "
                                                 "verified: 2 files and 3 bytes compared")),
             qPrintable(done.text));
    // The files have to lie at the image's root. An entry named lien would mean that the link had
    // been packed and not the folder behind it.
    const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", path("out/image.iso")});
    QVERIFY2(listing.contains("/a.txt") && listing.contains("/sub/b.txt") &&
                 !listing.contains("/lien"),
             listing.constData());
}

// A private file is named in a question, No the default; Yes builds the image with it, No
// builds nothing and says nothing more.
void TestMainWindow::privateEntriesAskedAbout_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestMainWindow::privateEntriesAskedAbout()
{
    QFETCH(bool, answerYes);
    writeFile(path("source/readable.txt"), "a");
    writeFile(path("source/id_rsa"), "key");
    // Read and write for the owner and nothing for group or others, which is what makes the entry
    // private in the window's question. The test can still read it as its owner.
    QFile::setPermissions(path("source/id_rsa"), QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(path("out"));
    showWindow();
    chooseFolder(path("source"));
    chooseOutput(path("out/image.iso"));

    QList<ShownBox> boxes;
    QList<QMessageBox::StandardButton> defaults;
    // Handles the boxes itself because the default button is needed too, and that can be read only
    // while the box exists.
    MessageBox::setTestHandler([&](QMessageBox& box) {
        boxes.append({box.icon(), box.windowTitle(), box.text(), box.detailedText()});
        defaults.append(box.standardButton(box.defaultButton()));
        // Nothing is clicked when the answer is no. What the test then expects is the outcome of
        // the default button, checked below to be No.
        if (answerYes && box.icon() == QMessageBox::Question)
            box.button(QMessageBox::Yes)->click();
    });
    QVERIFY(clickStartAndWait(*m_window));

    // Yes leads to the question and the final report. No ends with the question, so a further box
    // would be an error.
    QCOMPARE(boxes.size(), answerYes ? 2 : 1);
    QCOMPARE(boxes.first().icon, QMessageBox::Question);
    QCOMPARE(defaults.first(), QMessageBox::No);
    QVERIFY2(boxes.first().text.startsWith("1 file is private (others may not read it): in the "
                                           "image everyone will be able to read it:\n    id_rsa\n"),
             qPrintable(boxes.first().text));
    if (!answerYes) {
        // The output folder was empty before, so this also catches a partial or temporary file
        // left by the abandoned build.
        QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
        return;
    }
    QCOMPARE(boxes.last().icon, QMessageBox::Information);
    QVERIFY2(boxes.last().text.contains("\n1 private file (others may not read it on disk) is "
                                        "readable by everyone in the image."),
             qPrintable(boxes.last().text));
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", path("out/image.iso")}).contains("/id_rsa"));
}

void TestMainWindow::refusedFolderThenBuilt()
{
    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    m_window->setBuildSettings(pacedBuilder());
    // Joliet does not allow a colon in names, and the one here is replaced by an underscore. a:b
    // and a_b are thus two files on disk but would share one name in the image.
    writeFile(path("source/a:b"), "1");
    writeFile(path("source/a_b"), "2");
    QDir().mkpath(path("out"));
    showWindow();
    chooseFolder(path("source"));
    chooseOutput(path("out/image.iso"));
    auto* start = control<QPushButton>(*m_window, "startButton");
    const QString caption = start->text();
    QCOMPARE(caption, QStringLiteral("Générer l'ISO"));

    QVERIFY(clickStartAndWait(*m_window));
    QCOMPARE(m_recorder->boxes.size(), 1);
    const ShownBox refused = m_recorder->boxes.first();
    QCOMPARE(refused.icon, QMessageBox::Critical);
    QVERIFY2(refused.text.startsWith("The image cannot be built:\n1 group of names would share "
                                     "one name in the Joliet tree"),
             qPrintable(refused.text));
    // After a refusal the button must be back in its first state, with no stop caption left over,
    // or the second build below could not be started from it.
    QVERIFY(start->isEnabled());
    QCOMPARE(start->text(), caption);
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());

    // Renamed, the same folder builds from the same button, which stops the build meanwhile.
    QVERIFY(QFile::rename(path("source/a_b"), path("source/a-b")));
    QStringList captions;
    auto* bar = control<QProgressBar>(*m_window, "progressBar");
    // Connected after the refusal, so the first caption belongs to the build that really runs.
    connect(bar, &QProgressBar::valueChanged, this, [&] { captions.append(start->text()); });
    QVERIFY(clickStartAndWait(*m_window));

    QCOMPARE(m_recorder->boxes.size(), 2);
    QCOMPARE(m_recorder->boxes.last().text.section('\n', 0, 0), QStringLiteral("All Done !"));
    QCOMPARE(captions.first(), QStringLiteral("Arrêter"));
    QCOMPARE(start->text(), caption);
    QVERIFY(start->isEnabled());
    // The -J option lists the Joliet tree, the one in which the names clashed. The Rock Ridge
    // names would still show the colon.
    const QByteArray listing = TestSupport::isoinfo({"-J", "-f", "-i", path("out/image.iso")});
    QVERIFY2(listing.contains("/a_b") && listing.contains("/a-b"), listing.constData());
}

void TestMainWindow::folderScanLeavesTheWindowAnswering()
{
    // 30 folders of 100 files, 148500 bytes in all, which the size label has to show at the end.
    const qint64 total = makeLargeTree(path("large"), 30, 100);
    showWindow();

    // While the folder is counted, a 1 ms timer keeps ticking and the window repaints.
    int ticksWhileScanning = 0;
    int paintsWhileScanning = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // Each tick during a scan also asks for a repaint, as an idle window would have no reason to
    // paint. Ticks outside a scan are not counted, so the figures speak for the scan alone.
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (!folderScan()->isRunning())
            return;
        ++ticksWhileScanning;
        m_window->update();
    });
    const auto countPaints = [&](QObject*, QEvent* event) {
        if (event->type() == QEvent::Paint && folderScan()->isRunning())
            ++paintsWhileScanning;
        return false;
    };
    // Declared in the test so that it outlives its use as a filter, and taken off the window again
    // before the two counters are checked.
    EventCounter paints(countPaints);
    m_window->installEventFilter(&paints);
    ticker.start();
    startChoosingFolder(path("large"));
    QVERIFY(folderScan()->isRunning());
    // The window's scan counts the folder again, held at its first folder, however fast the
    // machine: it runs until the window has shown that it answers.
    WalkGate gate;
    folderScan()->start(path("large"), gate.heldWalk());
    QTRY_VERIFY_WITH_TIMEOUT(ticksWhileScanning > 0 && paintsWhileScanning > 0, 60'000);
    QVERIFY(folderScan()->isRunning());
    QCOMPARE(m_window->cursor().shape(), Qt::WaitCursor);
    // Has to come before the wait: a held walk does not end, and waitForFolderScan() would run
    // into its time limit.
    gate.open();
    waitForFolderScan();
    m_window->removeEventFilter(&paints);

    QVERIFY(ticksWhileScanning > 0);
    QVERIFY(paintsWhileScanning > 0);
    // The interrupted first count must not have added anything: the label shows the tree's bytes
    // once, not twice.
    QCOMPARE(control<QLabel>(*m_window, "folderSizeLabel")->text(), QString::number(total));
    QVERIFY(control<QPushButton>(*m_window, "startButton")->isEnabled());
}

void TestMainWindow::anotherFolderDuringAScan()
{
    makeLargeTree(path("large"), 30, 100);
    writeFile(path("small/a.bin"), QByteArray(1234, 'a'));
    showWindow();
    auto* sizeLabel = control<QLabel>(*m_window, "folderSizeLabel");
    // Set up before the first scan starts, so that a signal from any of the replaced scans would
    // be counted too.
    QSignalSpy finished(folderScan(), &FolderScan::finished);

    startChoosingFolder(path("large"));
    // Held, the large folder's count still runs when the next folder is chosen.
    WalkGate gate;
    folderScan()->start(path("large"), gate.heldWalk());
    bool largeStillCounted = false;
    // Queued by hand and not through startChoosingFolder(), to record that the large folder's scan
    // is still running while the chooser is open.
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, [&](QFileDialog& dialog) {
        largeStillCounted = folderScan()->isRunning();
        m_questions.append(confirmChoice(dialog, path("small")));
    });
    QTest::mouseClick(control<QPushButton>(*m_window, "folderButton"), Qt::LeftButton);
    QVERIFY(largeStillCounted);
    QVERIFY(folderScan()->isRunning());
    QCOMPARE(m_window->cursor().shape(), Qt::WaitCursor);

    // The gate is still shut, so the signal that arrives can only come from the small folder's
    // scan.
    QVERIFY(finished.wait(60'000));
    QCOMPARE(sizeLabel->text(), QStringLiteral("1234"));
    // The stopped scans, let go, end; their late figures never replace the new folder's size.
    gate.open();
    // Waits until the released threads are gone, then delivers what they may have posted. Checked
    // any earlier, the single signal and the size would not show that late results are dropped.
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::workerThreads().isEmpty(), 60'000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(sizeLabel->text(), QStringLiteral("1234"));
    QCOMPARE(control<QLineEdit>(*m_window, "folderEdit")->text(), path("small"));
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(control<QPushButton>(*m_window, "startButton")->isEnabled());
}

void TestMainWindow::closingDuringAScan()
{
    makeLargeTree(path("large"), 30, 100);
    showWindow();
    QSignalSpy finished(folderScan(), &FolderScan::finished);
    startChoosingFolder(path("large"));
    WalkGate gate;
    folderScan()->start(path("large"), gate.heldWalk());
    QVERIFY(folderScan()->isRunning());

    // The gate is still shut, so close() has to come back without waiting for the held walk. The
    // scan counts as stopped at once, although its threads end later.
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    QVERIFY(!folderScan()->isRunning());
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    // The stopped scans, let go, end without a word.
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::workerThreads().isEmpty(), 60'000);
    QCoreApplication::sendPostedEvents();
    // The spy has watched since before the first scan, so neither the click's scan nor the held
    // one reported an end.
    QVERIFY(finished.isEmpty());
}

void TestMainWindow::startWaitsForBothBuildAndScan()
{
    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    m_window->setBuildSettings(pacedBuilder());
    writeFile(path("small/a.bin"), QByteArray(10, 'a'));
    makeLargeTree(path("large"), 30, 100);
    QDir().mkpath(path("out"));
    showWindow();
    chooseFolder(path("source"));
    chooseOutput(path("out/image.iso"));
    auto* start = control<QPushButton>(*m_window, "startButton");
    auto* sizeLabel = control<QLabel>(*m_window, "folderSizeLabel");

    // A folder given to the window during the build (not through its chooser, disabled then) is
    // counted while the build runs; the button stays the build's stop button throughout.
    QString sizeCountedDuringBuild;
    bool buildEndedFirst = false;
    QStringList captionsDuringBuild;
    connect(control<QProgressBar>(*m_window, "progressBar"), &QProgressBar::valueChanged, this,
            [&](int value) {
                // Lets the check run in the middle of a build: not at rest, not at the end, and
                // not again once a size has been noted or the build has ended first. The size is
                // null until then, which is how an unset value is told apart.
                if (value == 0 || value == 100 || buildEndedFirst ||
                    !sizeCountedDuringBuild.isNull())
                    return;
                captionsDuringBuild.append(start->isEnabled() ? start->text() : QString());
                // The small folder holds 10 bytes. The output and the build's own source stay as
                // they were when the build started, so the running build is not redirected.
                m_window->setFolder(path("small"));
                // On a busy machine the build may end first (the scan's threads yield to the
                // builder); then its box was shown and the next folder's count began, held.
                QVERIFY(QTest::qWaitFor(
                    [&] { return !folderScan()->isRunning() || !m_recorder->boxes.isEmpty(); },
                    60'000));
                if (!m_recorder->boxes.isEmpty()) {
                    buildEndedFirst = true;
                    return;
                }
                // Copied at this moment, because the label is overwritten when the large folder is
                // given at the end of the build.
                sizeCountedDuringBuild = sizeLabel->text();
                captionsDuringBuild.append(start->isEnabled() ? start->text() : QString());
            });
    // A folder given as the build ends is still counted after it (held there, however fast
    // the machine): the build's end must not enable the start button before the scan's.
    WalkGate largeGate;
    // Takes the place of the recorder from init(), as the box that ends the build has to trigger
    // the next scan. It must be in place before the click below.
    m_recorder = std::make_unique<BoxRecorder>([&](ShownBox& box) {
        box.startEnabled = start->isEnabled();
        m_window->setFolder(path("large"));
        // Replaces the scan that setFolder() has just started by one that waits at the gate, so
        // the scan is certain to be running when the box is gone.
        folderScan()->start(path("large"), largeGate.heldWalk());
    });
    QVERIFY(clickStartAndWait(*m_window));

    QCOMPARE(m_recorder->boxes.size(), 1);
    QCOMPARE(m_recorder->boxes.first().text.section('\n', 0, 0), QStringLiteral("All Done !"));
    QVERIFY(!m_recorder->boxes.first().startEnabled);
    QVERIFY(!captionsDuringBuild.isEmpty());
    // Holds one or more entries, and each has to be the stop caption. A null entry would mean that
    // the button was disabled during the build.
    QCOMPARE(captionsDuringBuild,
             QStringList(captionsDuringBuild.size(), QStringLiteral("Arrêter")));
    // Where the build ended first, the wait above already saw the last folder counted.
    if (!buildEndedFirst) {
        QCOMPARE(sizeCountedDuringBuild, QStringLiteral("10"));
        QVERIFY(folderScan()->isRunning());
        // The build is over, so the scan alone keeps the button disabled here. Opening the gate
        // then has to be enough to enable it.
        QVERIFY(!start->isEnabled());
    }
    largeGate.open();
    waitForFolderScan();
    QVERIFY(start->isEnabled());
}

void TestMainWindow::unreadableEntriesQuestion_data()
{
    QTest::addColumn<QString>("answer");

    QTest::newRow("Yes: built without them") << "yes";
    QTest::newRow("No: nothing built") << "no";
    QTest::newRow("stopped while it waits: nothing built") << "stop";
}

void TestMainWindow::unreadableEntriesQuestion()
{
    // Root can read a file whatever its permissions, so the question this test is about would not
    // come up.
    RUN_UNPRIVILEGED_WHEN_ROOT();
    QFETCH(QString, answer);

    writeFile(path("source/readable.txt"), "a");
    UnreadableEntries closed(path("source"), {"secret.txt"});
    // Checked, because with a file that is still readable the build would go through without
    // asking and the test would fail further down for no visible reason.
    QVERIFY(closed.close());
    QDir().mkpath(path("out"));
    showWindow();
    chooseFolder(path("source"));
    chooseOutput(path("out/image.iso"));
    auto* start = control<QPushButton>(*m_window, "startButton");
    const QString caption = start->text();
    // Replaced to stop the build from within the question, which a recorder that merely answers
    // could not do.
    m_recorder = std::make_unique<BoxRecorder>([&](ShownBox& box) {
        box.startEnabled = start->isEnabled();
        box.position = control<QProgressBar>(*m_window, "progressBar")->value();
        // As a termination signal would, while the question waits.
        if (answer == "stop" && box.icon == QMessageBox::Question)
            m_window->stopBuild();
    });
    // The stop row answers No as well, but its result differs: a plain No says nothing more, while
    // a stopped build ends with a second box. That tells whether the stop took effect.
    m_recorder->answer = answer == "yes" ? QMessageBox::Yes : QMessageBox::No;
    QVERIFY(clickStartAndWait(*m_window));

    QVERIFY(!m_recorder->boxes.isEmpty());
    const ShownBox question = m_recorder->boxes.first();
    QCOMPARE(question.icon, QMessageBox::Question);
    QVERIFY2(question.text.contains("cannot be read") && question.text.contains("secret.txt"),
             qPrintable(question.text + question.details));
    // While the question waits, the build can still be stopped from its button.
    QVERIFY(question.startEnabled);
    if (answer == "yes") {
        QCOMPARE(m_recorder->boxes.size(), 2);
        const ShownBox done = m_recorder->boxes.last();
        QCOMPARE(done.icon, QMessageBox::Information);
        QCOMPARE(done.text.section('\n', 0, 0), QStringLiteral("All Done !"));
        // The final report has to repeat what was left out, so that the user learns of the gap
        // after having agreed to it.
        QVERIFY2(done.text.contains("1 file could not be read and is not in the image."),
                 qPrintable(done.text));
        const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", path("out/image.iso")});
        QVERIFY2(listing.contains("/readable.txt") && !listing.contains("/secret.txt"),
                 listing.constData());
    } else if (answer == "no") {
        // No is the user's choice: nothing more is said, nothing is made.
        QCOMPARE(m_recorder->boxes.size(), 1);
        QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
    } else {
        // The question and the report of the stop. The output folder must stay empty here too.
        QCOMPARE(m_recorder->boxes.size(), 2);
        const ShownBox stopped = m_recorder->boxes.last();
        QCOMPARE(stopped.icon, QMessageBox::Critical);
        QCOMPARE(stopped.text,
                 "The build was stopped; the image " + path("out/image.iso") + " was not written.");
        QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
    }
    // The three answers have to end alike: button enabled, first caption back, and bar at 0.
    QVERIFY(start->isEnabled());
    QCOMPARE(start->text(), caption);
    QCOMPARE(control<QProgressBar>(*m_window, "progressBar")->value(), 0);
}

void TestMainWindow::creditLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");

    QTest::newRow("makerLabel") << "makerLabel"
                                << "http://www.ostrawel.example";
    QTest::newRow("translatorLabel") << "translatorLabel"
                                     << "http://www.pellorin.example";
}

void TestMainWindow::creditLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, address);

    showWindow();
    UrlRecorder recorder;
    // Takes over the http scheme for the whole process, so that clicking a label does not start a
    // browser on the machine that runs the test.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    auto* label = control<QLabel>(*m_window, qPrintable(name));
    QCOMPARE(label->toolTip(), address);
    QCOMPARE(label->toolTipDuration(), 2500);
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);

    // The right button must open nothing. Since the recorder keeps repeats, the single address
    // expected below shows that only the left click counted.
    QTest::mouseClick(label, Qt::RightButton);
    QTest::mouseClick(label, Qt::LeftButton);
    // Undone before the comparison, because a failing QCOMPARE returns and would leave the handler
    // pointing to a recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(address)});
}

void TestMainWindow::charsetWindowFromTheQuestionButton()
{
    showWindow();
    auto* buttonQ = control<QPushButton>(*m_window, "charsetHelpButton");
    // Clicked twice on purpose: the second click must bring up the same window again and not
    // create another, which the count below checks.
    QTest::mouseClick(buttonQ, Qt::LeftButton);
    QTest::mouseClick(buttonQ, Qt::LeftButton);

    int charsetWindows = 0;
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        charsetWindows += qobject_cast<CharsetReferenceWindow*>(topLevel) ? 1 : 0;
    QCOMPARE(charsetWindows, 1);
    // A QPointer turns null when its object is deleted. Checking it again after close() shows that
    // the window was hidden and not destroyed.
    QPointer<CharsetReferenceWindow> charsets = m_window->findChild<CharsetReferenceWindow*>();
    QVERIFY(charsets && charsets->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(charsets));
    QVERIFY(m_window->isVisible());
    QCOMPARE(charsets->pos(), desktopCentredPosition(charsets->screen()->virtualGeometry(),
                                                     charsets->frameGeometry().size()));

    // Closed after the user scrolled and moved it, it comes back as it was left.
    auto* memo = control<QPlainTextEdit>(*charsets, "referenceText");
    const QString text = memo->toPlainText();
    // A scroll bar clamps its value to its range, so the text has to be long enough to scroll to
    // 40. The comparison after reopening would fail otherwise.
    memo->verticalScrollBar()->setValue(40);
    const QPoint movedTo(20, 30);
    charsets->move(movedTo);
    QVERIFY(charsets->close());
    QVERIFY(charsets && charsets->isHidden());
    QVERIFY(m_window->isVisible());

    QTest::mouseClick(buttonQ, Qt::LeftButton);
    QVERIFY(charsets->isVisible());
    // The centring is for the first showing. Done again on reopening, it would undo the user's
    // move.
    QCOMPARE(charsets->pos(), movedTo);
    QCOMPARE(memo->verticalScrollBar()->value(), 40);
    QCOMPARE(memo->toPlainText(), text);
}

// The real choosers and boxes, as the user sees them: modal, yet without an event loop of their
// own, so that the click that opens one returns at once and the window's work goes on beneath.
void TestMainWindow::dialogsLeaveTheEventLoopTurning()
{
    writeFile(path("source/a.txt"), "a");
    QDir().mkpath(path("out"));
    // Without the recorder the boxes are left on screen for the test to find and answer, as they
    // are for a user.
    m_recorder.reset();
    showWindow();
    // Created outside any dialog, so that every loop started by one is deeper than the level it
    // remembers.
    const NestedDialogWatch watch;
    auto* start = control<QPushButton>(*m_window, "startButton");
    auto* bar = control<QProgressBar>(*m_window, "progressBar");
    auto* imageEdit = control<QLineEdit>(*m_window, "imageEdit");

    // No answer is queued with setNextAnswer() here, so the chooser stays open after the click and
    // is handled below.
    QTest::mouseClick(control<QPushButton>(*m_window, "folderButton"), Qt::LeftButton);
    QCOMPARE(watch.nestedDialogs(), 0);
    auto* folderChooser = waitForModal<QFileDialog>();
    QVERIFY(folderChooser);
    folderChooser->selectFile(path("source"));
    static_cast<QDialog*>(folderChooser)->accept(); // QFileDialog::accept is protected
    // Retried, since the choice may reach the field in a later turn of the event loop and not
    // within accept().
    QTRY_COMPARE(control<QLineEdit>(*m_window, "folderEdit")->text(), path("source"));
    waitForFolderScan();

    // Cancelled, the image chooser changes nothing; confirmed, it fills the image's field.
    for (const bool confirm : {false, true}) {
        QTest::mouseClick(control<QPushButton>(*m_window, "imageButton"), Qt::LeftButton);
        auto* imageChooser = waitForModal<QFileDialog>();
        QVERIFY(imageChooser);
        // Follows the chooser's deletion. The loop must not go on before it is gone, or
        // waitForModal() could return the old chooser in the second round.
        const QPointer<QFileDialog> gone(imageChooser);
        imageChooser->selectFile(path("out/image.iso"));
        if (confirm)
            static_cast<QDialog*>(imageChooser)->accept();
        else
            imageChooser->reject();
        QTRY_VERIFY(gone.isNull());
        // The cancelled round runs first, so the field is still empty then, and the file selected
        // in that chooser must not show up in it.
        QCOMPARE(imageEdit->text(), confirm ? path("out/image.iso") : QString());
    }

    // The build has ended beneath its box, which holds the window until it is answered.
    QTest::mouseClick(start, Qt::LeftButton);
    // The limit is ten minutes because the wait covers the whole build and the check of the image,
    // not just the opening of a box.
    auto* box = waitForModal<QMessageBox>(600'000);
    QVERIFY(box);
    QCOMPARE(box->text().section('\n', 0, 0), QStringLiteral("All Done !"));
    // The build is over, yet the button stays disabled and the bar stays at 100 until the box is
    // answered. The two must change on answering and not on the build's end.
    QVERIFY(!m_window->isBuilding());
    QVERIFY(!start->isEnabled());
    QCOMPARE(bar->value(), 100);
    const QPointer<QMessageBox> gone(box);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(start->isEnabled());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(watch.nestedDialogs(), 0);

    // A window closed under an open chooser takes the chooser with it, answering nobody.
    QTest::mouseClick(control<QPushButton>(*m_window, "folderButton"), Qt::LeftButton);
    const QPointer<QFileDialog> open = waitForModal<QFileDialog>();
    QVERIFY(open);
    // Destroys the window while the chooser is still open. The chooser must be gone at once, with
    // no turn of the event loop. cleanup() can still run, as resetting an empty pointer does
    // nothing.
    m_window.reset();
    QVERIFY(open.isNull());
}

// The moc output is included after this because TestMainWindow and UrlRecorder are declared with
// Q_OBJECT in a source file. Without it their slots and signals would have no definitions to link
// with.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
