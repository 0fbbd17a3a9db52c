#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;

// A test's stand-in for the user: it accepts or rejects the fully set-up chooser (or throws,
// as a failing chooser would) instead of the chooser being shown.
using FileDialogAnswer = std::function<void(QFileDialog& dialog)>;

// The first path confirmed, or nothing when the chooser was cancelled.
using FileDialogChosen = std::function<void(const std::optional<QString>& path)>;

// Shows the chooser, modal, and returns at once; `chosen` runs once the chooser is gone. A
// pending test answer, which is used up, gets the chooser instead, and `chosen` runs before
// this returns.
void openFileDialog(std::unique_ptr<QFileDialog> dialog, FileDialogAnswer& pendingAnswer,
                    FileDialogChosen chosen);
