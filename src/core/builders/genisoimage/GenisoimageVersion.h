#pragma once

#include "builders/BuilderVersion.h"

// The one version of genisoimage its rules were measured on: Debian's 1.1.11 (packages -3.4,
// -4 and -5 build the same images). Keep in step with TAVRENIX_MEASURED_VERSIONS_genisoimage
// (cmake/BuilderPayload.cmake).
inline constexpr BuilderVersion MeasuredGenisoimageVersion{1, 1, 11};

// The embedded genisoimage's version as the configure step read it ({0, 0, 0}: none embedded).
BuilderVersion embeddedGenisoimageVersion();
