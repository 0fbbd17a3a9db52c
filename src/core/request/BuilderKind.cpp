/*
 * Maps builder kinds to names and back, the way back comparing against the same names, case
 * included.
 */
#include "request/BuilderKind.h"

QString builderKindName(BuilderKind kind)
{
    switch (kind) {
    case BuilderKind::Genisoimage:
        return QStringLiteral("genisoimage");
    case BuilderKind::Xorriso:
        return QStringLiteral("xorriso");
    }
    return {};
}

std::optional<BuilderKind> builderKindNamed(const QString& name)
{
    for (const BuilderKind kind : allBuilderKinds()) {
        if (builderKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

// A kind left out of this list is never found by builderKindNamed().
QList<BuilderKind> allBuilderKinds()
{
    return {BuilderKind::Genisoimage, BuilderKind::Xorriso};
}
