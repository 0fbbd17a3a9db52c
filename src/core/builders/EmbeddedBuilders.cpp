#include "builders/EmbeddedBuilders.h"

#include "builders/genisoimage/GenisoimageBuilder.h"
#include "builders/xorriso/XorrisoBuilder.h"

#include <QFile>

#include <array>

namespace {

// The registry: every builder the program knows, the default first.
const std::array<const ImageBuilder*, 2>& registeredBuilders()
{
    static const GenisoimageBuilder genisoimage;
    static const XorrisoBuilder xorriso;
    static const std::array<const ImageBuilder*, 2> builders{&genisoimage, &xorriso};
    return builders;
}

} // namespace

const ImageBuilder& imageBuilder(BuilderKind kind)
{
    for (const ImageBuilder* builder : registeredBuilders()) {
        if (builder->kind() == kind)
            return *builder;
    }
    return *registeredBuilders().front();
}

QList<BuilderKind> allBuilderKinds()
{
    QList<BuilderKind> kinds;
    for (const ImageBuilder* builder : registeredBuilders())
        kinds.append(builder->kind());
    return kinds;
}

QString builderKindName(BuilderKind kind)
{
    return imageBuilder(kind).name();
}

std::optional<BuilderKind> builderKindNamed(const QString& name)
{
    for (const ImageBuilder* builder : registeredBuilders()) {
        if (builder->name() == name)
            return builder->kind();
    }
    return std::nullopt;
}

QList<BuilderKind> embeddedBuilders()
{
    QList<BuilderKind> kinds;
    for (const BuilderKind kind : allBuilderKinds()) {
        if (isBuilderEmbedded(kind))
            kinds.append(kind);
    }
    return kinds;
}

bool isBuilderEmbedded(BuilderKind kind)
{
    return QFile::exists(QStringLiteral(":/EXEFILE/") + imageBuilder(kind).resourceName());
}
