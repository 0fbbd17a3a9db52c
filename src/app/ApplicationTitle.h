#pragma once

#include <QString>

// The title that captions the program's message boxes, made from the executable's path: its
// file name up to the first '.', with every character after the first in lower case.
QString applicationTitle(const QString& executablePath);
