#pragma once

#include "builders/BuilderVersion.h"
#include "support/RecordedLinkTarget.h"

// What the measured versions of xorriso do differently with the same folder
// (tests/data/xorriso-sweep/README.md, "Versions"). Everything not named here was measured
// alike on all of them.
struct XorrisoRules
{
    // The measured version these rules were taken from.
    BuilderVersion version;
    // From 1.5.8 on, a link's target is stored with its final '/' ("a/", "../"); before, one
    // '/' after a name or a dot is dropped, as genisoimage drops it.
    FinalLinkSlash finalLinkSlash = FinalLinkSlash::Dropped;
    // From 1.5.8 on, the Rock Ridge tree holds dates before 1900 and after 2155 whole (in
    // TF's long form); before, it holds the nearest second it can, as the ECMA-119 and Joliet
    // records still do.
    bool keepsRockRidgeDatesWhole = false;
};

// The rules of the newest measured version that is not newer than version, or of the oldest
// measured for an older one (the choice the configure step reports).
XorrisoRules xorrisoRulesFor(BuilderVersion version);

// The embedded xorriso's version as the configure step read it ({0, 0, 0}: none embedded).
BuilderVersion embeddedXorrisoVersion();
// The rules the program follows for the xorriso it embeds.
const XorrisoRules& embeddedXorrisoRules();
