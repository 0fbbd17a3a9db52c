/*
 * Picks the newest measured version that the given one reaches, derives the rules from it, and
 * works out the embedded xorriso's rules once, on first use.
 */
#include "builders/xorriso/XorrisoRules.h"

#include <array>

namespace {

// Oldest first; keep in step with TAVRENIX_MEASURED_VERSIONS_xorriso (cmake/BuilderPayload.cmake).
constexpr std::array MeasuredXorrisoVersions{BuilderVersion{1, 5, 4}, BuilderVersion{1, 5, 6},
                                             BuilderVersion{1, 5, 8}};

} // namespace

XorrisoRules xorrisoRulesFor(BuilderVersion version)
{
    XorrisoRules rules;
    rules.version = MeasuredXorrisoVersions.front();
    for (const BuilderVersion measured : MeasuredXorrisoVersions) {
        // The list ascends, so the last match is the newest: 1.5.7 passes 1.5.4 and 1.5.6 and
        // takes 1.5.6, while 1.5.2 passes none and keeps the front.
        if (version >= measured)
            rules.version = measured;
    }
    const bool from158 = rules.version >= BuilderVersion{1, 5, 8};
    rules.finalLinkSlash = from158 ? FinalLinkSlash::Kept : FinalLinkSlash::Dropped;
    rules.keepsRockRidgeDatesWhole = from158;
    return rules;
}

BuilderVersion embeddedXorrisoVersion()
{
    return BuilderVersion{TAVRENIX_XORRISO_VERSION};
}

const XorrisoRules& embeddedXorrisoRules()
{
    static const XorrisoRules rules = xorrisoRulesFor(embeddedXorrisoVersion());
    return rules;
}
