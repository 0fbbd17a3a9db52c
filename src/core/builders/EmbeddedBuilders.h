#pragma once

#include "request/BuilderKind.h"

#include <QList>

class ImageBuilder;

// The one instance of each builder.
const ImageBuilder& imageBuilder(BuilderKind kind);
// The builders whose payload is in this executable, the default first.
QList<BuilderKind> embeddedBuilders();
bool isBuilderEmbedded(BuilderKind kind);
