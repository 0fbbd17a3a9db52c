#pragma once

// Cold-cache runs: the benches drop the kernel's caches before each cold run (root only).

#include <QFile>

#include <unistd.h>

namespace PageCache {

inline bool canDrop()
{
    return ::geteuid() == 0 && ::access("/proc/sys/vm/drop_caches", W_OK) == 0;
}

// Written-back first, so that the dirty pages of an earlier run go too.
inline void drop()
{
    ::sync();
    QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (!control.open(QIODevice::WriteOnly) || control.write("3\n") != 2)
        qFatal("cannot drop the caches: run as root, or without the cold runs");
}

} // namespace PageCache
