#pragma once

#include "job/BuildOutcome.h"
#include "job/BuildOutcomeText.h"
#include "request/BuildRequest.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What a build without the window tells a program that reads its report (--report): one JSON
// object whose form docs/build-report.md describes, field by field. The form is versioned:
// fields are only ever added within a version.
struct BuildReport
{
    static constexpr int Version = 1;

    QString folder; // as given
    QString image;  // as given
    QString label;  // as given, or the window's default
    // Null when the request itself was refused (requestRefusal says why).
    std::optional<BuildRequest> request;
    QString requestRefusal;
    // Null when the request was refused.
    std::optional<BuildOutcome> outcome;
    // The texts told on standard error: the box's, or the refusal's.
    OutcomeMessage message;
    int exitStatus = 0;
    int signalNumber = 0; // the one that stopped the build, else 0
    QString sha256;       // lower-case hex; empty unless asked for and computed
    // Each step's wall time in milliseconds, in the order the build went through them.
    QList<QPair<QString, qint64>> stepMilliseconds;
    qint64 totalMilliseconds = 0;

    QByteArray toJson() const;
};

// The result's name as the report writes it ("succeeded", "refused"...).
QString outcomeResultName(BuildOutcome::Result result);
