#pragma once

#include "BuilderPayload.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <chrono>
#include <optional>

class BuildJobView;
class StopRequest;

struct ImageBuildSettings
{
    // A moment between writing the builder out and starting it, so that a virus scanner or
    // indexer that opens new files has let go of it.
    static constexpr std::chrono::milliseconds DefaultPayloadSettlePause{1000};

    std::chrono::milliseconds payloadSettlePause = DefaultPayloadSettlePause;
    QString builderResource = QLatin1String(BuilderPayload::BuilderName);
};

// The work behind the start button: checks the view's inputs, runs the embedded builder on
// them with live progress, and reports the outcome. Failures are shown through the view;
// the controls are usable again afterwards whatever happened. A stop request ends the build
// as a failure: the builder is killed, and neither its files nor a partial image are left.
void runImageBuildJob(BuildJobView& view, const ImageBuildSettings& settings = {},
                      const StopRequest* stop = nullptr);

// What the progress bar says during a build: "37 %", and the builder's estimate of the finish
// in the user's locale when it gave one ("37 % — fin estimée à 14:32:05").
QString buildProgressText(int percent, const std::optional<QDateTime>& estimatedFinish,
                          const QLocale& locale = QLocale());
