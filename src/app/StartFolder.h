#pragma once

#include <QString>

class MainWindow;

// A folder path as the folder chooser gives it: absolute, clean, without a closing slash.
QString chooserFormOf(const QString& path);

// Chooses the folder named on the command line as the folder chooser would. Anything that is
// not a folder gets a message box, and the window stays as it was.
void openStartFolder(MainWindow& window, const QString& path);
