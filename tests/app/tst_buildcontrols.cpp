#include "app/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::writeFile;
using WindowTestSupport::control;

namespace {

// The controls that name what is built, and the start button.
const char* const NamingControls[] = {"folderButton",     "folderEdit",      "imageButton",
                                      "imageEdit",        "volumeLabelEdit", "charsetCombo",
                                      "charsetHelpButton"};

// Which controls are usable, as a word each: "folderButton imageEdit …", the start button
// last with its caption.
QString enabledControls(const QWidget& window)
{
    QStringList enabled;
    for (const char* name : NamingControls) {
        if (control<QWidget>(window, name)->isEnabled())
            enabled.append(QLatin1String(name));
    }
    const auto* start = control<QPushButton>(window, "startButton");
    enabled.append(start->isEnabled() ? "start:" + start->text() : "start:disabled");
    return enabled.join(' ');
}

const QString AllNaming = "folderButton folderEdit imageButton imageEdit volumeLabelEdit "
                          "charsetCombo charsetHelpButton";

} // namespace

// What the window lets the user change through a build: nothing that names what is built,
// from the start until the build's box is gone; Stop and Escape all along.
class TestBuildControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsThroughABuild_data();
    void controlsThroughABuild();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_window;
};

void TestBuildControls::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x')); // long enough for progress
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestBuildControls::cleanup()
{
    m_window.reset();
    m_work.reset();
}

void TestBuildControls::controlsThroughABuild_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("stopWithEscape");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("progressSeen"); // whether the bar moved while building

    QTest::newRow("built") << "image.iso" << false << "All Done !" << true;
    QTest::newRow("stopped with Escape")
        << "image.iso" << true << "The build was stopped; the image " << true;
    QTest::newRow("failed") << "missing/image.iso" << false << "Cannot create the image file in "
                            << false;
    // Refused before any build starts: nothing is disabled.
    QTest::newRow("refused") << "source/image.iso" << false
                             << "Select an output path out of the folder path" << false;
}

void TestBuildControls::controlsThroughABuild()
{
    QFETCH(QString, image);
    QFETCH(bool, stopWithEscape);
    QFETCH(QString, outcome);
    QFETCH(bool, progressSeen);

    m_window->setFolder(path("source"));
    QVERIFY(WindowTestSupport::waitForFolderScan(*m_window));
    control<QLineEdit>(*m_window, "imageEdit")->setText(path(image));
    const QString idle =
        AllNaming + " start:" + control<QPushButton>(*m_window, "startButton")->text();
    QCOMPARE(enabledControls(*m_window), idle);

    // The state at every step of the bar, and while the box shows.
    QStringList whileBuilding;
    auto* bar = control<QProgressBar>(*m_window, "progressBar");
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (!m_window->isBuilding())
            return;
        whileBuilding.append(enabledControls(*m_window));
        if (stopWithEscape && value > 0)
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
    });
    WindowTestSupport::BoxRecorder recorder([this](WindowTestSupport::ShownBox& box) {
        box.text += "\n[" + enabledControls(*m_window) + "]";
    });
    QVERIFY(WindowTestSupport::clickStartAndWait(*m_window));

    QCOMPARE(recorder.boxes.size(), 1);
    const QString box = recorder.boxes.first().text;
    QVERIFY2(box.startsWith(outcome), qPrintable(box));
    const bool built = outcome != "Select an output path out of the folder path";
    // While the box shows: nothing, not even the start button, until it is answered.
    QVERIFY2(box.endsWith(built ? "[start:disabled]" : "[" + idle + "]"), qPrintable(box));
    QCOMPARE(!whileBuilding.isEmpty(), progressSeen);
    for (const QString& state : whileBuilding)
        QCOMPARE(state, "start:Arrêter");
    // After the box, everything as before.
    QCOMPARE(enabledControls(*m_window), idle);
    QCOMPARE(control<QLineEdit>(*m_window, "folderEdit")->text(), path("source"));
}

QTEST_MAIN(TestBuildControls)
#include "tst_buildcontrols.moc"
