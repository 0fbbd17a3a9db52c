/*
 * Checks a folder path and hands it to the main window: an empty, missing or non-folder path gets
 * an error box and leaves the window's folder as it was, while a usable one goes to
 * MainWindow::setFolder, which also starts the size count.
 */
#include "app/StartFolder.h"

#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

QString folderPathRefusal(const QString& path)
{
    const QFileInfo folder(path);
    // Tested first because isDir() is false for a missing path too, which would then get the other
    // message.
    if (!folder.exists())
        return QCoreApplication::translate("StartFolder", "The folder \"%1\" does not exist.")
            .arg(path);
    if (!folder.isDir())
        return QCoreApplication::translate(
                   "StartFolder", "\"%1\" is not a folder: Tavrenix converts whole folders.")
            .arg(path);
    return {};
}

void openStartFolder(MainWindow& window, const QString& path)
{
    if (path.isEmpty()) {
        MessageBox::critical(
            &window, QCoreApplication::translate("StartFolder", "The folder name given is empty."));
        return;
    }
    const QString folder = QFileInfo(FileChooser::folderFormOf(path)).filePath();
    if (const QString refusal = folderPathRefusal(folder); !refusal.isEmpty()) {
        MessageBox::critical(&window, refusal);
        return;
    }
    window.setFolder(folder);
}
