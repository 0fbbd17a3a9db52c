#pragma once

#include "job/BuildOutcome.h"

#include <QString>

#include <optional>

// A lack of room at the output folder as the failure it is, or nothing when there was room: the
// staged image holds what was written, the image needs the size its own volume descriptor
// records (once written that far), else estimatedBytes (0 for none), and the output folder of
// image has no room left for the rest. A builder does not always notice a full file system: it
// may end well with a short image, which is then no difference with the folder.
std::optional<BuildFailure> outputFullFailure(const QString& stagedImage, const QString& image,
                                              qint64 estimatedBytes = 0);
