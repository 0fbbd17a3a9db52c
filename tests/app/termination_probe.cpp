// The program's window, driven as a user would, for tests that signal or kill it from outside.
//
//   termination_probe --idle
//   termination_probe FOLDER IMAGE [CHARSET] [--pause] [--close] [--unanswered]
//
// Prints "idle" once the window waits, with nothing to do; with a folder and an image, chooses
// them, starts the build and prints "building PID" as soon as the builder (PID) runs. --pause then
// pauses the builder, so the build is surely under way whenever a signal comes. --close closes the
// window as soon as the build runs. Each box is printed as "box: TEXT" and closes the window;
// with --unanswered, boxes are shown and left for a user who never comes. Ends with the status the
// program ends with.

#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/TavrenixApplication.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

void print(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void answer(FileChooser::Kind kind, const QString& path)
{
    FileChooser::setNextAnswer(kind, [path](QFileDialog& dialog) {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    });
}

} // namespace

int main(int argc, char* argv[])
{
    TavrenixApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool closeDuringTheBuild = arguments.removeAll(QStringLiteral("--close")) > 0;
    const bool pauseTheBuilder = arguments.removeAll(QStringLiteral("--pause")) > 0;
    const bool boxesAnswered = arguments.removeAll(QStringLiteral("--unanswered")) == 0;

    MainWindow window;
    if (boxesAnswered) {
        MessageBox::setTestHandler([&window](QMessageBox& box) {
            print(QStringLiteral("box: ") + box.text());
            QTimer::singleShot(0, &window, &QWidget::close);
        });
    }
    window.show();

    if (arguments.value(0) == QStringLiteral("--idle")) {
        QTimer::singleShot(0, &window, [] { print(QStringLiteral("idle")); });
        return TavrenixApplication::run();
    }
    if (arguments.size() < 2)
        return 2;

    // The builder is watched for rather than the bar, which also moves while the image is
    // verified after the builder has ended.
    auto* builderWatch = new QTimer(&window);
    builderWatch->setInterval(1);
    QObject::connect(builderWatch, &QTimer::timeout, &window, [&] {
        const qint64 builder =
            TestSupport::childRunningAProgram(QCoreApplication::applicationPid());
        if (builder == 0)
            return;
        builderWatch->stop();
        if (pauseTheBuilder)
            ::kill(pid_t(builder), SIGSTOP);
        print(QStringLiteral("building %1").arg(builder));
    });
    QTimer::singleShot(0, &window, [&] {
        answer(FileChooser::Kind::Folder, arguments.at(0));
        window.findChild<QPushButton*>(QStringLiteral("folderButton"))->click();
        WindowTestSupport::waitForFolderScan(window); // the start button waits for it
        answer(FileChooser::Kind::SaveFile, arguments.at(1));
        window.findChild<QPushButton*>(QStringLiteral("imageButton"))->click();
        if (arguments.size() > 2)
            window.findChild<QComboBox*>(QStringLiteral("charsetCombo"))
                ->setCurrentText(arguments.at(2));
        if (closeDuringTheBuild)
            QTimer::singleShot(0, &window, &QWidget::close); // runs once the build is under way
        builderWatch->start();
        window.findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    });
    return TavrenixApplication::run();
}
