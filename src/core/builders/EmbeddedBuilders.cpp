/*
 * Maps a builder's kind to its one object, and tells which kinds have their payload in this
 * executable.
 */
#include "builders/EmbeddedBuilders.h"

#include "builders/genisoimage/GenisoimageBuilder.h"
#include "builders/xorriso/XorrisoBuilder.h"

#include <QFile>

const ImageBuilder& imageBuilder(BuilderKind kind)
{
    // Built at the first call and kept until the program exits, so callers may hold on to the
    // returned reference.
    static const GenisoimageBuilder genisoimage;
    static const XorrisoBuilder xorriso;
    return kind == BuilderKind::Xorriso ? static_cast<const ImageBuilder&>(xorriso) : genisoimage;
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
    // A path starting with ":/" is looked up in Qt's compiled-in resources, not on disk.
    return QFile::exists(QStringLiteral(":/EXEFILE/") + imageBuilder(kind).resourceName());
}
