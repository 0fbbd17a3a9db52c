#pragma once

#include <QString>
#include <QTemporaryDir>

// Where the builder writes the image: a new file, in a private directory made beside the image
// file to write. Only a successful build moves it over the target, so a failed build neither
// leaves a partial image nor touches an image that was there before. Removed unless committed.
class StagedImageFile
{
public:
    // Throws BuildError when the directory cannot be made beside the target.
    explicit StagedImageFile(const QString& targetPath);

    QString path() const;

    // Gives the file the mode of a newly created file and moves it over the target.
    // Throws BuildError on failure, leaving the target as it was.
    void commit();

private:
    QString m_targetPath;
    QTemporaryDir m_directory;
};
