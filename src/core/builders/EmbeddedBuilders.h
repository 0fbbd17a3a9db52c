#pragma once

#include "request/BuilderKind.h"

#include <QList>
#include <QString>

#include <optional>

class ImageBuilder;

// The one instance of each builder.
const ImageBuilder& imageBuilder(BuilderKind kind);
// Every builder the program knows, the default first, embedded or not.
QList<BuilderKind> allBuilderKinds();
// The builder's name as its Debian package and the command line spell it.
QString builderKindName(BuilderKind kind);
// The builder of that name ("genisoimage", "xorriso"), or nothing.
std::optional<BuilderKind> builderKindNamed(const QString& name);
// The builders whose payload is in this executable, the default first.
QList<BuilderKind> embeddedBuilders();
bool isBuilderEmbedded(BuilderKind kind);
