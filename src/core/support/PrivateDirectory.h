#pragma once

#include <QString>

// A directory of this program's own: made in a parent folder under a unique name (the prefix
// and six letters or digits), mode 0700, and removed with all it holds when the object goes.
// While it exists a lock is held on a file inside it. A copy of the program killed outright
// leaves its directories behind unlocked, which is how a later run tells them from directories
// in use and removes them (removeStale).
class PrivateDirectory
{
public:
    PrivateDirectory(const QString& parent, const QString& prefix);
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    bool isValid() const { return m_lockDescriptor >= 0; }
    // The system's error number when the directory could not be made.
    int error() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

    // Removes from the parent the directories named like ours (prefix and six letters or
    // digits) that are real directories, not links, owned by this user, and hold a lock file
    // that nobody holds. Whatever else is there is left alone. Returns how many went.
    static int removeStale(const QString& parent, const QString& prefix);

private:
    QString m_path;
    int m_lockDescriptor = -1;
    int m_error = 0;
};
