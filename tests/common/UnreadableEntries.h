#pragma once

#include <QString>
#include <QStringList>

// Entries of a folder that their owner can no longer read: each file written with a few bytes,
// each folder (a name ending in '/') holding one file, then all of them closed (mode 0000).
// Opened again when destroyed, so that the temporary folder they are in can be removed.
// Closed entries only stop an unprivileged user: see RUN_UNPRIVILEGED_WHEN_ROOT.
class UnreadableEntries
{
public:
    // Writes the entries under folder; none is closed yet.
    UnreadableEntries(QString folder, QStringList entries);
    ~UnreadableEntries();
    UnreadableEntries(const UnreadableEntries&) = delete;
    UnreadableEntries& operator=(const UnreadableEntries&) = delete;

    // False when an entry's mode could not be changed.
    [[nodiscard]] bool close();

private:
    QString pathOf(const QString& entry) const { return m_folder + '/' + entry; }

    QString m_folder;
    QStringList m_entries;
};
