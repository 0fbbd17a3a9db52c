#pragma once

#include <QString>

// Shows a file in the desktop's file manager: its folder opened with the file selected, where
// the file manager takes requests on the session bus (org.freedesktop.FileManager1), else the
// folder opened as the desktop opens folders. Returns at once; the file manager answers later.
void showInFileManager(const QString& filePath);
