#pragma once

#include "request/BuilderKind.h"

#include <QString>

#include <optional>

// A build asked for on the command line (--build), run without the window.
struct ScriptedBuildOptions
{
    enum class Verbosity
    {
        Quiet,   // no progress, no success text: errors only
        Normal,  // progress and the outcome's text
        Verbose, // the outcome's details too, and the builder's command line
    };

    QString folder;
    QString image;
    std::optional<QString> label;       // else the window's default label
    std::optional<QString> charsetItem; // else the item of the locale's codeset
    std::optional<BuilderKind> builder;
    bool answerYes = false;
    QString reportPath; // empty: none; "-": standard output
    bool sha256 = false;
    Verbosity verbosity = Verbosity::Normal;
};
