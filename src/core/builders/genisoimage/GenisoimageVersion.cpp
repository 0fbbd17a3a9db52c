/*
 * Hands out the version macro set by the build as a BuilderVersion.
 */
#include "builders/genisoimage/GenisoimageVersion.h"

BuilderVersion embeddedGenisoimageVersion()
{
    return BuilderVersion{TAVRENIX_GENISOIMAGE_VERSION};
}
