#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;

// A test's stand-in for the user: it accepts or rejects the fully set-up chooser (or throws,
// as a failing chooser would) instead of the chooser being shown.
using FileDialogAnswer = std::function<void(QFileDialog& dialog)>;

// Shows the chooser and waits for the user, or hands it to the pending test answer, which is
// used up. The first path confirmed, or nothing when the chooser was cancelled.
std::optional<QString> runFileDialog(QFileDialog& dialog, FileDialogAnswer& pendingAnswer);
