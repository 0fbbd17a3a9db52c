#pragma once

#include "builders/EmbeddedBuilders.h"
#include "check/FolderCheck.h"

#include <atomic>

struct BuildRequest;

// Walks the chosen folder once, following no links, and checks what it finds against the
// charset and the label before anything is written, by the rules of each of the builders given.
// Runs on the calling thread (the build job calls it from a worker); a set stop flag ends the
// walk early.
struct PrebuildCheck
{
    FolderCheckReport report;
    bool stopped = false;
};

PrebuildCheck checkFolderBeforeBuild(const BuildRequest& request,
                                     const QList<BuilderKind>& builders = allBuilderKinds(),
                                     const std::atomic<bool>* stop = nullptr);

// Bytes free to this user in the file system that holds the directory; -1 when unknown.
qint64 freeBytesAt(const QString& directory);
