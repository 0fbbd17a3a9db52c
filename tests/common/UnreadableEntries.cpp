/*
 * Writes its files and folders while they are still accessible, takes every permission bit away in
 * close(), and gives the owner's bits back on destruction.
 */
#include "common/UnreadableEntries.h"

#include "common/TestSupport.h"

#include <QFile>

#include <utility>

UnreadableEntries::UnreadableEntries(QString folder, QStringList entries)
    : m_folder(std::move(folder)), m_entries(std::move(entries))
{
    for (const QString& entry : std::as_const(m_entries)) {
        if (entry.endsWith('/'))
            TestSupport::writeFile(pathOf(entry) + "inside.txt", "in");
        else
            TestSupport::writeFile(pathOf(entry), "hidden");
    }
}

UnreadableEntries::~UnreadableEntries()
{
    for (const QString& entry : std::as_const(m_entries))
        QFile::setPermissions(pathOf(entry),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool UnreadableEntries::close()
{
    bool closed = true;
    // The call stands left of &&, so a failure does not keep the later entries from being closed.
    for (const QString& entry : std::as_const(m_entries))
        closed = QFile::setPermissions(pathOf(entry), {}) && closed;
    return closed;
}
