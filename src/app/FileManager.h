#pragma once

#include <QString>

class QWidget;

// Shows a file in the desktop's file manager: its folder opened with the file selected, where
// the file manager takes requests on the session bus (org.freedesktop.FileManager1), else the
// folder opened as the desktop opens folders; when nothing can open it, a box says so, over
// `parent` while it lasts. Returns at once; the file manager answers later.
void showInFileManager(const QString& filePath, QWidget* parent = nullptr);
