#pragma once

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class ImageBuilder;

class PrivateDirectory;

// The system's temporary directory (TMPDIR, else /tmp), ending in '/'.
QString temporaryDirectory();

// Where the builder may be written, in order of preference, without a trailing '/': the
// temporary directory, then $XDG_RUNTIME_DIR, then $XDG_CACHE_HOME/tavrenix (else
// ~/.cache/tavrenix). A directory given twice is listed once.
QStringList payloadDirectoryCandidates();

// Removes the payload directories that copies of the program killed outright left in the
// candidates. Directories in use by running copies are left alone.
void removeStalePayloadDirectories();

// Writes the embedded resource <type>/<name> (the name matched without regard to case) to a
// new file at path. Throws BuildError when the resource is missing or the file cannot be
// created or fully written.
void extractResourceToFile(const QString& type, const QString& name, const QString& path);

// A builder and the libraries it links, written into a private directory (mode 0700, unique
// name, locked while in use) for one build, and removed with it on every path. The directory
// is made in the first candidate that is writable, has room and allows programs to run.
class BuilderPayload
{
    Q_DECLARE_TR_FUNCTIONS(BuilderPayload)

public:
    // Writes the builder EXEFILE/<builderResource> as programName, with the libraries that
    // LIBLIST/<builderResource> names (all of them when it has no list: a stand-in of the
    // tests). Throws BuildError when the builder is not embedded, or when no candidate can
    // hold it: the text then names each directory tried and why it was passed over.
    BuilderPayload(const QString& builderResource, const QString& programName);
    // That builder's payload.
    explicit BuilderPayload(const ImageBuilder& builder);
    ~BuilderPayload();

    QString directory() const;
    QString builderPath() const;
    // The given environment with the payload directory first on LD_LIBRARY_PATH, so the
    // builder finds its libraries beside it.
    QProcessEnvironment
    builderEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

private:
    std::unique_ptr<PrivateDirectory> m_directory;
    QString m_programName;
};
