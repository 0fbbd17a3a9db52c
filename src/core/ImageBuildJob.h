#pragma once

#include "BuilderPayload.h"

#include <QString>

#include <chrono>

class BuildJobView;

struct ImageBuildSettings
{
    // Kept from the original program: the builder is started a moment after it was written.
    static constexpr std::chrono::milliseconds DefaultPayloadSettlePause{1000};

    std::chrono::milliseconds payloadSettlePause = DefaultPayloadSettlePause;
    QString builderName = QString::fromLatin1(BuilderPayload::DefaultBuilderName);
};

// The work behind the start button: checks the view's inputs, runs the embedded builder on
// them with live progress, and reports the outcome. Failures are shown through the view;
// the controls are usable again afterwards whatever happened.
void runImageBuildJob(BuildJobView& view, const ImageBuildSettings& settings = {});
