#pragma once

#include <QString>

class MainWindow;

// Why path cannot be built as a folder ("does not exist", "is not a folder"), as the window says
// it; empty when it is a folder.
QString folderPathRefusal(const QString& path);

// Chooses the folder named on the command line as the folder chooser would. Anything that is
// not a folder gets a message box, and the window stays as it was.
void openStartFolder(MainWindow& window, const QString& path);
