#include "app/ApplicationTitle.h"
#include "app/CharsetReferenceWindow.h"
#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/TavrenixApplication.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"
#include "support/BuildError.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

using TestSupport::writeFile;
using WindowTestSupport::BoxRecorder;
using WindowTestSupport::clickStartAndWait;
using WindowTestSupport::control;
using WindowTestSupport::ShownBox;

namespace {

void answerFolder(const QString& folder)
{
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, [folder](QFileDialog& dialog) {
        dialog.selectFile(folder);
        static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    });
}

} // namespace

class TestTavrenixApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textsInTheUsersLanguage();
    void errorEscapingAHandler_data();
    void errorEscapingAHandler();
    void errorAfterAShownDialog_data();
    void errorAfterAShownDialog();
    void hintTiming();
    void closingTheMainWindowEndsTheProgram_data();
    void closingTheMainWindowEndsTheProgram();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<BoxRecorder> m_recorder;
};

void TestTavrenixApplication::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_recorder = std::make_unique<BoxRecorder>();
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTavrenixApplication::cleanup()
{
    m_window.reset();
    m_recorder.reset();
    MessageBox::setClosing(false);
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, {});
    m_work.reset();
}

void TestTavrenixApplication::textsInTheUsersLanguage()
{
    // Run under a French locale: the messages speak French, numbers are written the French
    // way, and Qt's own buttons and dialogs speak French too.
    QCOMPARE(QCoreApplication::translate("StartFolder", "The folder name given is empty."),
             QStringLiteral("Le nom de dossier indiqué est vide."));
    QCOMPARE(QLocale().toString(1234.5), u"1\u202f234,5"_s);
    QCOMPARE(control<QPushButton>(*m_window, "folderButton")->text(),
             QStringLiteral("Dossier à Convertir"));
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));
    QFileDialog saveDialog;
    saveDialog.setAcceptMode(QFileDialog::AcceptSave);
    QCOMPARE(saveDialog.windowTitle(), QStringLiteral("Enregistrer sous"));
}

void TestTavrenixApplication::errorEscapingAHandler_data()
{
    QTest::addColumn<bool>("fromTheEventLoop");
    QTest::addColumn<bool>("buildError");
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("shown");

    QTest::newRow("click handler") << false << false << "Cannot read the folder list"
                                   << "Cannot read the folder list.";
    QTest::newRow("ends in a parenthesis") << false << false << "Stopped (code 3)"
                                           << "Stopped (code 3)";
    QTest::newRow("ends in a period") << false << false << "Stopped."
                                      << "Stopped.";
    QTest::newRow("with details") << false << true << "Cannot create file /x"
                                  << "Cannot create file /x.";
    QTest::newRow("event loop") << true << false << "Timer failed"
                                << "Timer failed.";
}

void TestTavrenixApplication::errorEscapingAHandler()
{
    QFETCH(bool, fromTheEventLoop);
    QFETCH(bool, buildError);
    QFETCH(QString, thrown);
    QFETCH(QString, shown);

    QDir().mkpath(path("first"));
    QDir().mkpath(path("second"));
    auto* buttonInput = control<QPushButton>(*m_window, "folderButton");
    auto* editFolder = control<QLineEdit>(*m_window, "folderEdit");
    answerFolder(path("first"));
    QTest::mouseClick(buttonInput, Qt::LeftButton);
    QCOMPARE(editFolder->text(), path("first"));

    const auto fail = [buildError, thrown] {
        if (buildError)
            throw BuildError(thrown, QStringLiteral("Permission denied"));
        throw std::runtime_error(thrown.toStdString());
    };
    if (fromTheEventLoop) {
        QTimer::singleShot(0, m_window.get(), fail);
        QTRY_COMPARE(m_recorder->boxes.size(), 1);
    } else {
        FileChooser::setNextAnswer(FileChooser::Kind::Folder, [fail](QFileDialog&) { fail(); });
        QTest::mouseClick(buttonInput, Qt::LeftButton);
        QCOMPARE(m_recorder->boxes.size(), 1);
    }
    const ShownBox box = m_recorder->boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, applicationTitle(QCoreApplication::applicationFilePath()));
    QCOMPARE(box.text, shown);
    QCOMPARE(box.details, buildError ? QStringLiteral("Permission denied") : QString());

    // The window keeps its values and goes on working.
    QVERIFY(m_window->isVisible());
    QCOMPARE(editFolder->text(), path("first"));
    answerFolder(path("second"));
    QTest::mouseClick(buttonInput, Qt::LeftButton);
    QCOMPARE(editFolder->text(), path("second"));
    QCOMPARE(m_recorder->boxes.size(), 1);
}

void TestTavrenixApplication::errorAfterAShownDialog_data()
{
    QTest::addColumn<bool>("chooser");

    QTest::newRow("message box") << false;
    QTest::newRow("chooser") << true;
}

// What follows a box or a chooser that the user closes runs from the dialog's own signal: an
// error escaping it is shown as any other, and does not unwind into the dialog's code.
void TestTavrenixApplication::errorAfterAShownDialog()
{
    QFETCH(bool, chooser);

    m_recorder.reset(); // the dialog is shown for real
    const auto fail = [] {
        throw std::runtime_error("Gone meanwhile");
    };
    FileChooser folderChooser(FileChooser::Kind::Folder, m_window.get());
    if (chooser)
        folderChooser.open(fail);
    else
        MessageBox::information(m_window.get(), QStringLiteral("Done"), {}, fail);
    QTRY_VERIFY(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
    auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QCOMPARE(qobject_cast<QFileDialog*>(shown) != nullptr, chooser);

    m_recorder = std::make_unique<BoxRecorder>();
    shown->reject();
    QCOMPARE(m_recorder->texts(), QStringList{QStringLiteral("Gone meanwhile.")});
    QCOMPARE(m_recorder->icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
    QVERIFY(m_window->isVisible());
}

void TestTavrenixApplication::hintTiming()
{
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);

    auto* label = control<QLabel>(*m_window, "translatorLabel");
    QTest::mouseMove(label);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), label->toolTip());
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10'000); // shown for 2.5 s
}

void TestTavrenixApplication::closingTheMainWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("charsetWindowOpen");
    QTest::addColumn<bool>("duringABuild");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("exitStatus");

    QTest::newRow("idle") << false << false << "UTF-8" << 0;
    QTest::newRow("charset window open") << true << false << "UTF-8" << 0;
    QTest::newRow("during a build") << false << true << "UTF-8" << 0;
    // The builder knows no such charset: the build fails after the close was asked.
    QTest::newRow("during a failing build") << false << true << "MuleLao-1" << 1;
}

void TestTavrenixApplication::closingTheMainWindowEndsTheProgram()
{
    QFETCH(bool, charsetWindowOpen);
    QFETCH(bool, duringABuild);
    QFETCH(QString, charset);
    QFETCH(int, exitStatus);

    QDir().mkpath(path("temp"));
    const TestSupport::ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(path("temp")));

    if (charsetWindowOpen) {
        QTest::mouseClick(control<QPushButton>(*m_window, "charsetHelpButton"), Qt::LeftButton);
        QVERIFY(m_window->findChild<CharsetReferenceWindow*>()->isVisible());
    }

    bool closeAsked = false;
    bool closeRefused = false;
    // The watch below reads these: it goes with this function, however the function ends.
    QPointer<QTimer> builderWatchAlive;
    const auto stopWatch = qScopeGuard([&builderWatchAlive] { delete builderWatchAlive.data(); });
    qsizetype childrenDuringTheBuild = 0;
    const qint64 ownId = QCoreApplication::applicationPid();
    // The user closes the window while the build runs.
    const auto closeDuringTheBuild = [&] {
        if (std::exchange(closeAsked, true))
            return;
        childrenDuringTheBuild = TestSupport::childProcesses(ownId).size();
        closeRefused = !m_window->close();
    };
    if (duringABuild) {
        // Large enough that the builder runs for many ticks of the watch below, also on a
        // loaded machine under the sanitizers.
        writeFile(path("source/big.bin"), QByteArray(200'000'000, 'x'));
        QDir().mkpath(path("out"));
        answerFolder(path("source"));
        QTest::mouseClick(control<QPushButton>(*m_window, "folderButton"), Qt::LeftButton);
        FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, [this](QFileDialog& dialog) {
            dialog.selectFile(path("out/image.iso"));
            static_cast<QDialog&>(dialog).accept();
        });
        QTest::mouseClick(control<QPushButton>(*m_window, "imageButton"), Qt::LeftButton);
        control<QComboBox>(*m_window, "charsetCombo")->setCurrentText(charset);

        // The close must come while the builder runs: the bar alone cannot tell, since it also
        // moves while the image is verified after the builder has ended.
        auto* builderWatch = new QTimer(this);
        builderWatch->setInterval(1);
        builderWatchAlive = builderWatch;
        connect(builderWatch, &QTimer::timeout, this, [&, builderWatch] {
            if (closeAsked)
                builderWatch->deleteLater();
            else if (TestSupport::childRunningAProgram(ownId) != 0 || !m_recorder->boxes.isEmpty())
                closeDuringTheBuild(); // a box first means the builder was never seen
        });
        // A failing build ends before the builder starts: the close then comes as soon as the
        // event loop runs again after the start.
        QTimer::singleShot(0, this, [&, builderWatch] {
            // The build starts once the folder's size is known.
            auto* start = control<QPushButton>(*m_window, "startButton");
            QVERIFY(QTest::qWaitFor([start] { return start->isEnabled(); }, 60'000));
            if (exitStatus != 0)
                QTimer::singleShot(0, this, closeDuringTheBuild);
            else
                builderWatch->start();
            QVERIFY(clickStartAndWait(*m_window));
        });
    } else {
        QTimer::singleShot(0, this, [this] { m_window->close(); });
    }

    QTimer watchdog; // only against a hang: the program is expected to end long before
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    watchdog.start(std::chrono::minutes(5));
    const int status = TavrenixApplication::run();
    watchdog.stop();

    QCOMPARE(status, exitStatus);
    QVERIFY(!m_window->isVisible());
    if (!duringABuild) {
        QVERIFY(m_recorder->boxes.isEmpty());
        return;
    }
    QVERIFY(closeAsked);
    QVERIFY(closeRefused); // the close waited for the build
    QCOMPARE(TestSupport::childProcesses(ownId), QList<qint64>());
    QCOMPARE(TestSupport::entriesOf(path("temp")), QStringList());
    if (exitStatus != 0) {
        // The user must learn that no image was written.
        QCOMPARE(m_recorder->boxes.size(), 1);
        QCOMPARE(m_recorder->boxes.first().icon, QMessageBox::Critical);
        QVERIFY2(m_recorder->boxes.first().text.contains(
                     u"ne connaît pas le jeu de caractères MuleLao-1"_s),
                 qPrintable(m_recorder->boxes.first().text));
        QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
        return;
    }
    QVERIFY(childrenDuringTheBuild >= 1);
    QCOMPARE(m_recorder->boxes.size(), 0); // "All Done !" was dropped without waiting
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{QStringLiteral("image.iso")});
    const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", path("out/image.iso")});
    QVERIFY2(listing.contains("/big.bin"), listing.constData());
}

int main(int argc, char* argv[])
{
    TavrenixApplication application(argc, argv);
    TestTavrenixApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tavrenixapplication.moc"
