#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

struct BuildOutcome;
struct BuildProgress;

// What a box tells of an ended build: its main text and its details.
struct OutcomeMessage
{
    enum class Kind
    {
        None,        // nothing to tell (the user declined)
        Information, // success
        Error,       // refused, failed or stopped
    };
    Kind kind = Kind::None;
    QString text;
    QString details;
};

// The box that tells how a build ended, in the user's language.
OutcomeMessage outcomeMessage(const BuildOutcome& outcome);

// What the progress bar says during a build: "37 %", and the builder's estimate of the finish
// in the user's locale when it gave one ("37 % — fin estimée à 14:32:05"); empty while busy.
QString buildProgressText(const BuildProgress& progress, const QLocale& locale = QLocale());

// The builder's estimate of the finish as a time of day in the locale ("14:32:05").
QString finishTimeText(const QDateTime& finish, const QLocale& locale = QLocale());
