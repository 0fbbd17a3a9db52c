#pragma once

#include <QString>

class MainWindow;

// Chooses the folder named on the command line as the folder chooser would. Anything that is
// not a folder gets a message box, and the window stays as it was.
void openStartFolder(MainWindow& window, const QString& path);
