#pragma once

#include "builders/ImageBuilder.h"

// Debian's genisoimage (cdrkit 1.1.11), run as mkisofs. It skips the entries it cannot read
// and says so, and relocates folders nested too deep into rr_moved; it cannot write a file of
// 4 GiB or more, nor every link target (see the check).
class GenisoimageBuilder : public ImageBuilder
{
public:
    BuilderKind kind() const override { return BuilderKind::Genisoimage; }
    QString resourceName() const override { return QStringLiteral("GENISOIMAGE"); }
    QString programName() const override { return QStringLiteral("mkisofs"); }
    QList<QByteArray> arguments(const BuildRequest& request, const QString& imagePath,
                                const QList<QByteArray>& leftOut = {}) const override;
    QList<QByteArray> sizeCountArguments(const BuildRequest& request,
                                         const QList<QByteArray>& leftOut = {}) const override;
    std::optional<qint64> printedBlocks(const QByteArray& output) const override;
    BuilderLine classifyLine(const QByteArray& line, const QByteArray& folderPrefix) const override;
    bool jolietHoldsSpecialFiles() const override { return true; }
    FinalLinkSlash finalLinkSlash() const override { return FinalLinkSlash::Dropped; }
    bool rockRidgeKeepsEveryDate() const override { return false; }
    QByteArray messagePrefix() const override { return "genisoimage: "; }
    bool caughtStopSignal(const QByteArray&) const override { return false; }
    bool takesSourceDateEpoch() const override { return false; }
    bool damagesLongRecordFolders(QByteArrayView) const override { return false; }
};
