#include "app/BuilderConsoleWindow.h"
#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "builders/BuilderOutput.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "builders/LineSplitter.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"
#include "support/DeferredRemoval.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::readFile;
using TestSupport::writeFile;
using WindowTestSupport::clickStartAndWait;
using WindowTestSupport::control;

// Registers the type with Qt's meta-type system, so that a test table column can hold it. It has
// to stand at global scope, before the first column of this type.
Q_DECLARE_METATYPE(BuilderKind)

namespace {

// The macro is a string literal joined to the next one at compile time; the closing '/' lets a
// file name be appended directly.
const QString TranscriptFolder = TAVRENIX_SOURCE_DIR "/tests/data/builder-output/";

// The builder's progress lines, as the bar shows them: whole percents.
QList<int> percentsOf(const QByteArray& transcript, BuilderKind builder)
{
    QList<int> percents;
    // The expected figures come from the builder's own line parser, so lines it reads as anything
    // but progress leave no gap or zero in the list.
    for (const QByteArray& line : LineSplitter::split(transcript)) {
        const BuilderLine read = imageBuilder(builder).classifyLine(line, {});
        if (read.kind == BuilderLine::Kind::Progress)
            percents.append(read.percent);
    }
    return percents;
}

// Whether wanted is a subsequence of values: other values may stand between, but the order must
// hold. With values 0, 10, 25, 50, wanted 10, 50 moves next to 1 and then 2, so true; wanted 50,
// 10 stops at 1, so false. An empty wanted is true, and a value wanted twice must occur twice.
bool containsInOrder(const QList<int>& values, const QList<int>& wanted)
{
    qsizetype next = 0;
    for (int value : values) {
        if (next < wanted.size() && value == wanted.at(next))
            ++next;
    }
    return next == wanted.size();
}

} // namespace

class TestBuilderConsole : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every data row, so no row sees the files, window or
    // boxes of another.
    void init();
    void cleanup();

    void showsTheBuilderAsItWrites_data();
    void showsTheBuilderAsItWrites();
    void sameBuildWhetherShownOrNot();
    void copyAndSaveFromTheKeyboard_data();
    void copyAndSaveFromTheKeyboard();

private:
    // Builds the folder into the image with the builder hidden or shown, and waits for the
    // end; the box is recorded.
    void build(const QString& folder, const QString& image, bool hidden);
    // Null until the main window has a console among its children, which is how a test tells that
    // none was opened.
    BuilderConsoleWindow* console() const { return m_window->findChild<BuilderConsoleWindow*>(); }
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowTestSupport::BoxRecorder> m_recorder;
};

void TestBuilderConsole::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_window = std::make_unique<MainWindow>();
    m_recorder = std::make_unique<WindowTestSupport::BoxRecorder>();
}

// Undoes init in reverse order, so the window is gone before the folder it worked on is removed.
// The empty answer replaces one that a row failing early may have left for the next save dialog.
void TestBuilderConsole::cleanup()
{
    m_recorder.reset();
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, {});
    m_window.reset();
    m_work.reset();
}

// A QVERIFY that fails here returns from this helper only: the row is marked as failed, but the
// calling test goes on with its next line.
void TestBuilderConsole::build(const QString& folder, const QString& image, bool hidden)
{
    m_window->setFolder(folder);
    // The start button depends on the scan's end, so clicking before it would start nothing.
    QVERIFY(WindowTestSupport::waitForFolderScan(*m_window));
    control<QLineEdit>(*m_window, "imageEdit")->setText(image);
    control<QCheckBox>(*m_window, "hideBuilderOutputCheck")->setChecked(hidden);
    QVERIFY(clickStartAndWait(*m_window));
}

void TestBuilderConsole::showsTheBuilderAsItWrites_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QString>("commandStart"); // after "$TAVRENIX_PAYLOAD"/
    QTest::addColumn<QString>("beforeImage");  // what comes before the image's path

    // The parts of the command line shared by the rows of one builder. The image's path differs on
    // every run, so the text is cut at "-o ", just before it.
    const QString genisoimage = "mkisofs -J -joliet-long -jcharset UTF-8";
    const QString genisoimageLabel = " -V 'Image ISO' -o ";
    QTest::newRow("genisoimage, success")
        << BuilderKind::Genisoimage << "success.txt" << genisoimage << genisoimageLabel;
    QTest::newRow("genisoimage, entries skipped")
        << BuilderKind::Genisoimage << "skipped.txt" << genisoimage << genisoimageLabel;
    QTest::newRow("genisoimage, disk full")
        << BuilderKind::Genisoimage << "disk-full.txt" << genisoimage << genisoimageLabel;
    const QString xorriso = "xorriso -no_rc -pacifier interval=0.1 -stdio_sync off -volid "
                            "'Image ISO' -as mkisofs -J -joliet-long "
                            "-input-charset UTF-8";
    const QString xorrisoLevel = " -iso-level 3 -dir-mode 0555 -o ";
    QTest::newRow("xorriso, success")
        << BuilderKind::Xorriso << "xorriso-success.txt" << xorriso << xorrisoLevel;
    QTest::newRow("xorriso, warnings")
        << BuilderKind::Xorriso << "xorriso-warnings.txt" << xorriso << xorrisoLevel;
    QTest::newRow("xorriso, disk full while writing")
        << BuilderKind::Xorriso << "xorriso-disk-full-during.txt" << xorriso << xorrisoLevel;
}

// A stand-in builder writes a recorded transcript of the real one: the console shows the
// command line, then exactly those lines, while the bar follows the builder's percentages.
void TestBuilderConsole::showsTheBuilderAsItWrites()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QString, transcript);
    QFETCH(QString, commandStart);
    QFETCH(QString, beforeImage);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed the builder");

    const QByteArray recorded = readFile(TranscriptFolder + transcript);
    QVERIFY(!recorded.isEmpty());
    // Set before the build, because a child process takes its environment when it starts, and kept
    // in a named variable so that it lasts to the end of the test.
    TestSupport::ScopedEnvironment replayed("TAVRENIX_TEST_TRANSCRIPT",
                                            QFile::encodeName(TranscriptFolder + transcript));
    ImageBuildSettings settings;
    settings.builderResource = "replayer";
    m_window->setBuildSettings(settings);
    m_window->setBuilder(builder); // the stand-in takes its name and its arguments
    writeFile(path("source/a.txt"), "a");
    QList<int> bar;
    connect(control<QProgressBar>(*m_window, "progressBar"), &QProgressBar::valueChanged, this,
            [&bar](int value) { bar.append(value); });
    build(path("source"), path("image.iso"), false);

    QVERIFY(console());
    QVERIFY(console()->isVisible());
    // The text ends with a newline, so the split leaves an empty last piece; taking it off also
    // proves that the final line was ended.
    QStringList lines = console()->text().split('\n');
    QCOMPARE(lines.takeLast(), QString());
    // Two lines for the payload variable and one for the command come before the output. More than
    // three lines makes the indexes below valid and shows that the builder wrote something.
    QVERIFY(lines.size() > 3);
    // The command line, as a shell takes it, the payload directory named by a variable set on
    // the line before.
    QVERIFY2(lines.at(0).startsWith("# TAVRENIX_PAYLOAD"), qPrintable(lines.at(0)));
    // Everything after the first '=': "TAVRENIX_PAYLOAD=/tmp/tavrenix-Ab12Cd" gives
    // "/tmp/tavrenix-Ab12Cd".
    const QString payload = lines.at(1).section('=', 1);
    QVERIFY2(lines.at(1).startsWith("TAVRENIX_PAYLOAD=") &&
                 QFileInfo(payload).fileName().startsWith("tavrenix-"),
             qPrintable(lines.at(1)));
    // Without this wait, a removal still pending would make the next check fail.
    DeferredRemoval::waitForAll(); // as the program does before it ends
    QVERIFY2(!QFileInfo::exists(payload), "the payload directory outlived the build");
    const QString command = lines.at(2);
    QVERIFY2(command.startsWith("LD_LIBRARY_PATH=\"$TAVRENIX_PAYLOAD\" \"$TAVRENIX_PAYLOAD\"/" +
                                commandStart),
             qPrintable(command));
    // The source folder is the last argument and ends with '/', although it was chosen without
    // one.
    QVERIFY2(command.contains(beforeImage) && command.endsWith(" " + path("source/")),
             qPrintable(command));
    // The directory's real path may appear only where the variable is set; the command has to
    // reach it through the variable.
    QVERIFY2(!command.contains(payload), qPrintable(command));

    QStringList expected = QString::fromLocal8Bit(recorded).split('\n');
    QCOMPARE(expected.takeLast(), QString());
    // Comparing the whole rest of the text also catches lines that were added, lost or put in
    // another order.
    QCOMPARE(lines.mid(3), expected);

    const QList<int> percents = percentsOf(recorded, builder);
    const auto listed = [](const QList<int>& values) {
        QStringList texts;
        for (int value : values)
            texts.append(QString::number(value));
        return texts.join(", ");
    };
    // The bar may pass through values of its own, so the builder's percentages only have to appear
    // among them in order.
    QVERIFY2(containsInOrder(bar, percents),
             qPrintable(QString("bar %1, builder %2").arg(listed(bar), listed(percents))));
}

// Shown or hidden, the builder's output is read: the same folder gives the same box, and only
// a shown builder opens the console, which a new build empties.
void TestBuilderConsole::sameBuildWhetherShownOrNot()
{
    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    writeFile(path("source/docs/readme.txt"), "readme");
    // The embedded builder, telling its progress and its estimates on 25 MB.
    ImageBuildSettings paced;
    paced.builderResource = TestSupport::PacedBuilder;
    m_window->setBuildSettings(paced);
    // A name the Joliet tree changes: a note in the box.
    writeFile(path("source/" + QString(70, 'n') + ".txt"), "long");

    // The hidden build has to come first: a console opened by an earlier build would still be
    // found as a child of the window.
    build(path("source"), path("hidden.iso"), true);
    QVERIFY(!console());
    build(path("source"), path("shown.iso"), false);
    QVERIFY(console());
    QVERIFY(console()->isVisible());
    // Shown a second time, so that the console already holds a build's text that this one must
    // clear.
    build(path("source"), path("shown.iso"), false);

    QCOMPARE(m_recorder->boxes.size(), 3);
    const auto& boxes = m_recorder->boxes;
    QCOMPARE(boxes.at(0).icon, QMessageBox::Information);
    // The images have different names, so these comparisons hold only while neither the box's text
    // nor its details name the image.
    QCOMPARE(boxes.at(1).text, boxes.at(0).text);
    QCOMPARE(boxes.at(1).details, boxes.at(0).details);
    QCOMPARE(boxes.at(2).text, boxes.at(0).text);
    QVERIFY2(boxes.at(0).text.startsWith("All Done !"), qPrintable(boxes.at(0).text));

    // Only the last build's builder, to its last line: genisoimage's count of what it wrote,
    // xorriso's word that it wrote the image.
    const QString text = console()->text();
    // The assignment is written once per shown build: a console that was not emptied would hold
    // two.
    QCOMPARE(text.count("TAVRENIX_PAYLOAD="), 1);
    // This test chooses no builder, so the expected ending follows the first embedded one.
    const QString lastLines = embeddedBuilders().first() == BuilderKind::Xorriso
                                  ? "Writing to '[^\n]*' completed successfully\\.\n+$"
                                  : "\\d+ extents written \\(\\d+ MB\\)\n$";
    QVERIFY2(text.contains(QRegularExpression(lastLines)), qPrintable(text));
    QVERIFY2(text.contains("% done, estimate finish"), qPrintable(text));
}

void TestBuilderConsole::copyAndSaveFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("saveTo"); // empty: nothing saved
    QTest::addColumn<QString>("error");  // the error box's start, or empty

    QTest::newRow("copy all") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier)
                              << ""
                              << "";
    QTest::newRow("save") << int(Qt::Key_S) << int(Qt::ControlModifier) << "console.txt"
                          << "";
    // <work> stands for the temporary folder, which does not exist yet here: Qt Test fills the
    // table before it calls init.
    QTest::newRow("save where no folder is")
        << int(Qt::Key_S) << int(Qt::ControlModifier) << "missing/console.txt"
        << "La console n'a pas pu être enregistrée dans <work>/missing/console.txt :\n";
    QTest::newRow("close") << int(Qt::Key_Escape) << int(Qt::NoModifier) << ""
                           << "";
}

void TestBuilderConsole::copyAndSaveFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, saveTo);
    QFETCH(QString, error);

    BuilderConsoleWindow window;
    // Takes the program, its arguments and the payload directory. The apostrophe in "It's mine"
    // tests the shell quoting: the quote is closed, an escaped apostrophe added and the quote
    // opened again, giving 'It'\''s mine', while /data/ needs no quotes.
    window.startBuilder(
        {"/tmp/tavrenix-Ab12Cd/mkisofs", {"-V", "It's mine", "/data/"}, "/tmp/tavrenix-Ab12Cd"});
    const QByteArrayList output = {" 50.00% done, estimate finish Mon Dec 14 10:58:25 2026",
                                   "Total translation table size: 0", "été"};
    // The lines are passed without their newlines; the expected text has one after each, the last
    // included.
    for (const QByteArray& line : output)
        window.appendOutput(line);
    const QString expected = QString("# TAVRENIX_PAYLOAD : dossier privé du générateur et de ses "
                                     "bibliothèques, supprimé à la fin de la génération\n"
                                     "TAVRENIX_PAYLOAD=/tmp/tavrenix-Ab12Cd\n"
                                     "LD_LIBRARY_PATH=\"$TAVRENIX_PAYLOAD\" "
                                     "\"$TAVRENIX_PAYLOAD\"/mkisofs -V 'It'\\''s mine' /data/\n") +
                             QString::fromLocal8Bit(output.join('\n') + '\n');
    QCOMPARE(window.text(), expected);
    // The lines reach the view, in the fixed-width font.
    auto* view = control<QPlainTextEdit>(window, "outputView");
    // The view may be filled later than text(), hence the retry. It holds no final newline, so one
    // is added before comparing.
    QTRY_COMPARE(view->toPlainText() + '\n', expected);
    QCOMPARE(view->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));

    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Tab goes from the text to the buttons, in their order.
    view->setFocus();
    for (const char* next : {"copyButton", "saveButton", "closeButton"}) {
        // The key goes to whatever has the focus, so each turn starts from the widget the last one
        // reached. The first turn also shows that the text view lets Tab go instead of keeping it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(window, next));
    }
    view->setFocus();

    // Emptied so that text copied by an earlier row cannot pass for this row's copy.
    QGuiApplication::clipboard()->clear();
    if (!saveTo.isEmpty()) {
        // The answer has to be in place before the key is pressed, since the key is what opens the
        // dialog.
        FileChooser::setNextAnswer(FileChooser::Kind::SaveFile,
                                   [this, saveTo](QFileDialog& dialog) {
                                       dialog.selectFile(path(saveTo));
                                       // accept is protected in QFileDialog but public in QDialog;
                                       // being virtual, the call through the base still runs the
                                       // file dialog's own version.
                                       static_cast<QDialog&>(dialog).accept();
                                   });
    }
    QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (key == Qt::Key_Escape) {
        QVERIFY(!window.isVisible());
        return;
    }
    QVERIFY(window.isVisible());
    // Escape has already returned, so an empty saveTo now means the copy row.
    if (saveTo.isEmpty()) {
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        return;
    }
    if (error.isEmpty()) {
        // Retried because the file may be complete only some time after the key press. The bytes
        // are compared in the local encoding, the one the output was read with.
        QTRY_COMPARE(readFile(path(saveTo)), expected.toLocal8Bit());
        QCOMPARE(m_recorder->boxes.size(), 0);
        return;
    }
    QTRY_COMPARE(m_recorder->boxes.size(), 1);
    QCOMPARE(m_recorder->boxes.first().icon, QMessageBox::Critical);
    const QString text = m_recorder->boxes.first().text;
    // replace changes error itself, and && evaluates it first, so size() is the length with the
    // real path in place. The text must be longer than that: a reason follows, whose wording is
    // not checked.
    QVERIFY2(text.startsWith(error.replace("<work>", m_work->path())) && text.size() > error.size(),
             qPrintable(text));
    QVERIFY(!QFileInfo::exists(path(saveTo)));
}

// Supplies a main that creates the QApplication the windows need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestBuilderConsole)
#include "tst_builderconsole.moc"
