/*
 * Sends drag events straight to the main window or one of its controls and checks that a single
 * local folder is taken and other data refused. A taken drop must end as a copy, fill the folder
 * path and lead to a scan whose total appears in the size label. The last test drops a folder from
 * within a progress signal of a running build, where it must be refused, and again after the
 * build, where it must be taken.
 */
#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using TestSupport::writeFile;

using WindowTestSupport::clickStartAndWait;
using WindowTestSupport::control;

namespace {

// How a drag from a file manager went: whether the window took it at each step, and the
// action it took it with.
struct DragOutcome
{
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// Drags the data onto the widget and drops it there, as the window system delivers a drag.
DragOutcome dragAndDrop(QWidget* target, const QMimeData& data)
{
    // File managers offer all three; a folder taken with "move" could be moved away.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QPoint point(2, 2);
    DragOutcome outcome;
    // Enter has to come first: QApplication hands the move and drop events on to the widget that
    // accepted it.
    QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Proposes the move on purpose: a window that merely accepted the proposed action would end
    // with MoveAction and fail the test's check for CopyAction.
    enter.setDropAction(Qt::MoveAction);
    // sendEvent() returns after the event is handled, so the event can live on the stack and its
    // answer be read at once.
    QApplication::sendEvent(target, &enter);
    outcome.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &move);
    outcome.moveAccepted = move.isAccepted();
    QDropEvent drop(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &drop);
    outcome.dropAccepted = drop.isAccepted();
    outcome.dropAction = drop.dropAction();
    return outcome;
}

} // namespace

// Each data row starts with a fresh window, whose folder path is empty: the checks after a refused
// drop rely on that.
class TestFolderDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dropOnTheWindow_data();
    void dropOnTheWindow();
    void noDropDuringABuild();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowTestSupport::BoxRecorder> m_recorder;
};

void TestFolderDrop::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // The sizes tell the folders apart: source holds 1000 + 24 = 1024 bytes, but only if the
    // subfolder is counted, and other holds 7.
    writeFile(path("source/a.bin"), QByteArray(1000, 'a'));
    writeFile(path("source/sub/b.bin"), QByteArray(24, 'b'));
    writeFile(path("other/c.bin"), QByteArray(7, 'c'));
    writeFile(path("notes.txt"), "a file");
    m_window = std::make_unique<MainWindow>();
    m_recorder = std::make_unique<WindowTestSupport::BoxRecorder>();
}

void TestFolderDrop::cleanup()
{
    m_recorder.reset();
    // Replaces an answer left unused by a test that failed before its dialog opened.
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, {});
    m_window.reset();
    m_work.reset();
}

void TestFolderDrop::dropOnTheWindow_data()
{
    QTest::addColumn<QString>("target");    // the window, or the control dropped on
    QTest::addColumn<QStringList>("items"); // paths in the work folder, or whole addresses
    QTest::addColumn<bool>("taken");

    const QStringList source = {"source"};
    QTest::newRow("one folder") << "MainWindow" << source << true;
    QTest::newRow("one folder on the folder path") << "folderEdit" << source << true;
    QTest::newRow("one folder on the image path") << "imageEdit" << source << true;
    QTest::newRow("one folder on the label") << "volumeLabelEdit" << source << true;
    QTest::newRow("one folder on the start button") << "startButton" << source << true;
    // The folder path must come out without the slash, the same as in the rows above.
    QTest::newRow("closing slash") << "MainWindow" << QStringList{"source/"} << true;

    QTest::newRow("a file") << "MainWindow" << QStringList{"notes.txt"} << false;
    QTest::newRow("a file on the label") << "volumeLabelEdit" << QStringList{"notes.txt"} << false;
    QTest::newRow("two folders") << "MainWindow" << QStringList{"source", "other"} << false;
    QTest::newRow("a folder and a file")
        << "folderEdit" << QStringList{"source", "notes.txt"} << false;
    QTest::newRow("missing folder") << "MainWindow" << QStringList{"gone"} << false;
    // The "://" marks a whole address, which is not joined to the work folder's path.
    QTest::newRow("remote folder") << "MainWindow" << QStringList{"sftp://host/home/"} << false;
    QTest::newRow("text, no address") << "MainWindow" << QStringList() << false;
}

void TestFolderDrop::dropOnTheWindow()
{
    QFETCH(QString, target);
    QFETCH(QStringList, items);
    QFETCH(bool, taken);

    // File managers offer the addresses as text too, which line edits would take.
    QMimeData data;
    QList<QUrl> urls;
    QStringList texts;
    for (const QString& item : std::as_const(items)) {
        urls.append(item.contains("://") ? QUrl(item) : QUrl::fromLocalFile(path(item)));
        texts.append(urls.last().toString());
    }
    if (!urls.isEmpty())
        data.setUrls(urls);
    // Without addresses, the text names a folder that does exist, so the drop is refused for being
    // plain text and not for a wrong path.
    data.setText(urls.isEmpty() ? path("source") : texts.join('\n'));

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* targetWidget = target == m_window->objectName()
                             ? static_cast<QWidget*>(m_window.get())
                             : control<QWidget>(*m_window, qPrintable(target));
    const DragOutcome outcome = dragAndDrop(targetWidget, data);

    QCOMPARE(outcome.enterAccepted, taken);
    QCOMPARE(outcome.moveAccepted, taken);
    QCOMPARE(outcome.dropAccepted, taken);
    auto* folderEdit = control<QLineEdit>(*m_window, "folderEdit");
    auto* sizeLabel = control<QLabel>(*m_window, "folderSizeLabel");
    if (taken) {
        QCOMPARE(outcome.dropAction, Qt::CopyAction);
        // Retries, because the window may set the path only after the drop event has returned.
        QTRY_COMPARE(folderEdit->text(), path("source"));
        QVERIFY(WindowTestSupport::waitForFolderScan(*m_window));
        QCOMPARE(sizeLabel->text(), QStringLiteral("1024"));
    } else {
        // Lets pending events run first: a folder wrongly taken could otherwise show up only after
        // these checks.
        QTest::qWait(0);
        QCOMPARE(folderEdit->text(), QString());
        QCOMPARE(sizeLabel->text(), QStringLiteral("0"));
    }
    // Holds for taken and refused drops alike: the label's line edit must not insert the dragged
    // text, even when the drop lands on it.
    QCOMPARE(control<QLineEdit>(*m_window, "volumeLabelEdit")->text(), QStringLiteral("Image ISO"));
    // A refused drop is refused silently, without a message box.
    QVERIFY(m_recorder->boxes.isEmpty());
}

void TestFolderDrop::noDropDuringABuild()
{
    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    // The embedded builder, telling its progress many times over on 25 MB.
    ImageBuildSettings paced;
    paced.builderResource = TestSupport::PacedBuilder;
    m_window->setBuildSettings(paced);
    m_window->setFolder(path("source"));
    QVERIFY(WindowTestSupport::waitForFolderScan(*m_window)); // the start button waits for it
    // Set before the click on the image button, which opens the dialog this answers.
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, [this](QFileDialog& dialog) {
        dialog.selectFile(path("image.iso"));
        static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    });
    QTest::mouseClick(control<QPushButton>(*m_window, "imageButton"), Qt::LeftButton);

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(path("other"))});
    other.setText(other.urls().first().toString());
    // Holds at most one outcome and so also tells whether the drag was tried. If no progress value
    // lies between 0 and 100, it stays empty and the size check below fails, instead of the test
    // passing without a drag.
    QList<DragOutcome> duringBuild;
    auto* bar = control<QProgressBar>(*m_window, "progressBar");
    // The slot runs inside the progress signal, so the whole drag happens on the window's thread
    // while the build is still under way.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (value > 0 && value < 100 && duringBuild.isEmpty())
            duringBuild.append(dragAndDrop(m_window.get(), other));
    });
    QVERIFY(clickStartAndWait(*m_window));

    // The refused drag must not have disturbed the build either.
    QCOMPARE(m_recorder->outcomes(), QStringList{"All Done !"});
    QCOMPARE(duringBuild.size(), 1);
    QVERIFY(!duringBuild.first().enterAccepted);
    QVERIFY(!duringBuild.first().moveAccepted);
    QVERIFY(!duringBuild.first().dropAccepted);
    // Gives a path change that was put off until the next events the chance to show before the
    // comparison.
    QTest::qWait(0);
    QCOMPARE(control<QLineEdit>(*m_window, "folderEdit")->text(), path("source"));

    // Once the build is over, the same drag is taken.
    const DragOutcome afterBuild = dragAndDrop(m_window.get(), other);
    QVERIFY(afterBuild.dropAccepted);
    QTRY_COMPARE(control<QLineEdit>(*m_window, "folderEdit")->text(), path("other"));
    QVERIFY(WindowTestSupport::waitForFolderScan(*m_window));
    // Shows that the new folder was scanned: other/c.bin has 7 bytes, while source has grown to
    // 25,001,024 with the big file.
    QCOMPARE(control<QLabel>(*m_window, "folderSizeLabel")->text(), QStringLiteral("7"));
}

QTEST_MAIN(TestFolderDrop)
#include "tst_folderdrop.moc"
