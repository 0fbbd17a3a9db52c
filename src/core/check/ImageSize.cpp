#include "check/ImageSize.h"

#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "walk/WalkedFolder.h"

ImageSizeShare& ImageSizeShare::operator+=(const ImageSizeShare& other)
{
    dataBlocks += other.dataBlocks;
    for (const auto& [kind, layout] : other.layouts)
        layouts[kind] += layout;
    return *this;
}

qint64 fileBlocks(qint64 size)
{
    return size <= 0 ? 0 : blocksFor(size);
}

ImageSizeShare imageSizeShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits)
{
    ImageSizeShare share;
    for (const WalkedEntry& entry : folder.entries) {
        if (entry.kind == EntryKind::RegularFile && entry.readable && entry.links <= 1)
            share.dataBlocks += fileBlocks(entry.size);
    }
    for (const BuilderKind kind : allBuilderKinds())
        imageBuilder(kind).addLayoutShare(folder, jolietUnits, share.layouts[kind]);
    return share;
}

qint64 ImageSizeEstimate::blocksFor(BuilderKind builder) const
{
    const auto found = blocks.find(builder);
    return found == blocks.end() ? 0 : found->second;
}

ImageSizeEstimate imageBlocks(const ImageSizeShare& total)
{
    ImageSizeEstimate estimate;
    for (const BuilderKind kind : allBuilderKinds()) {
        const auto layout = total.layouts.find(kind);
        estimate.blocks[kind] = imageBuilder(kind).imageBlocks(
            layout == total.layouts.end() ? ImageLayoutShare{} : layout->second, total.dataBlocks);
    }
    return estimate;
}
