#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

// Whether anything in a folder tree may have changed at or after a moment: a file's bytes or
// mode, an entry added, removed or renamed (its folder's change time moves), a folder that
// can no longer be opened. Errs on the side of "changed": a look-up that fails, or a walk
// that was stopped, counts as a change.
//
// The moment is a file system time in nanoseconds since the epoch, as currentChangeTime()
// gives it. On file systems that keep coarse times, changes up to two seconds before it count.
bool folderChangedSince(const QByteArray& folder, qint64 since,
                        const std::atomic<bool>* stop = nullptr);

// Now, on the clock the kernel stamps change times with.
qint64 currentChangeTime();
