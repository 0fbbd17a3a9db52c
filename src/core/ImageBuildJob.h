#pragma once

#include "BuilderPayload.h"

#include <QString>

#include <chrono>

class BuildJobView;
class StopRequest;

struct ImageBuildSettings
{
    // The builder is started a moment after it was written, as users have always seen it.
    static constexpr std::chrono::milliseconds DefaultPayloadSettlePause{1000};

    std::chrono::milliseconds payloadSettlePause = DefaultPayloadSettlePause;
    QString builderName = QString::fromLatin1(BuilderPayload::DefaultBuilderName);
};

// The work behind the start button: checks the view's inputs, runs the embedded builder on
// them with live progress, and reports the outcome. Failures are shown through the view;
// the controls are usable again afterwards whatever happened. A stop request ends the build
// as a failure: the builder is killed, and neither its files nor a partial image are left.
void runImageBuildJob(BuildJobView& view, const ImageBuildSettings& settings = {},
                      const StopRequest* stop = nullptr);

// The builder's output without its progress lines and closing totals: what is left are its
// warnings and errors. The private payload directory is cut out of the text.
QStringList builderMessages(const QByteArray& output, const QString& payloadDirectory = {});
