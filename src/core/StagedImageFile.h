#pragma once

#include <QString>
#include <QTemporaryFile>

// A new, uniquely named file beside the image file to write. The builder writes into it;
// only a successful build renames it over the target, so a failed build neither leaves a
// partial image nor touches an image that was there before. Removed unless committed.
class StagedImageFile
{
public:
    // Throws BuildError when the file cannot be made in the target's directory.
    explicit StagedImageFile(const QString& targetPath);

    QString path() const { return m_file.fileName(); }

    // Gives the file the mode of a newly created file and moves it over the target.
    // Throws BuildError on failure, leaving the target as it was.
    void commit();

private:
    QString m_targetPath;
    QTemporaryFile m_file;
};
