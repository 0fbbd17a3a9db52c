#pragma once

#include "BuilderPayload.h"

#include <QString>

#include <chrono>

class BuildJobView;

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
// the controls are usable again afterwards whatever happened.
void runImageBuildJob(BuildJobView& view, const ImageBuildSettings& settings = {});

// The builder's output without its progress lines and closing totals: what is left are its
// warnings and errors. The private payload directory is cut out of the text.
QStringList builderMessages(const QByteArray& output, const QString& payloadDirectory = {});
