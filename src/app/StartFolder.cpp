/*
 * Checks a folder path step by step and passes it to the window only if all checks succeed;
 * otherwise one error box explains the first check that failed.
 */
#include "app/StartFolder.h"

#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

void openStartFolder(MainWindow& window, const QString& path)
{
    // Tested before the path is converted, as a message quoting an empty name would tell the user
    // nothing.
    if (path.isEmpty()) {
        MessageBox::critical(
            &window, QCoreApplication::translate("StartFolder", "The folder name given is empty."));
        return;
    }
    const QFileInfo folder(FileChooser::folderFormOf(path));
    // QFileInfo follows symbolic links: a link to a missing target counts as not existing, and a
    // link to a folder passes both this test and isDir().
    if (!folder.exists()) {
        MessageBox::critical(
            &window, QCoreApplication::translate("StartFolder", "The folder \"%1\" does not exist.")
                         .arg(folder.filePath()));
        return;
    }
    if (!folder.isDir()) {
        MessageBox::critical(
            &window, QCoreApplication::translate(
                         "StartFolder", "\"%1\" is not a folder: Tavrenix converts whole folders.")
                         .arg(folder.filePath()));
        return;
    }
    window.setFolder(folder.filePath());
}
