#pragma once

#include <functional>

class QFileDialog;

// A test's stand-in for the user: it accepts or rejects the fully set-up chooser (or throws,
// as a failing chooser would) instead of the chooser being shown.
using FileDialogAnswer = std::function<void(QFileDialog& dialog)>;
