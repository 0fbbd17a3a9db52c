#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The system's temporary directory, ending in '/'.
QString temporaryDirectory();

// Writes the embedded resource <type>/<name> (the name matched without regard to case) to a
// new file at path. Throws BuildError when the resource is missing or the file cannot be
// created or fully written.
void extractResourceToFile(const QString& type, const QString& name, const QString& path);

// The builder and the libraries it links, written into a private directory (mode 0700, unique
// name) inside the temporary directory for one build, and removed with it on every path.
class BuilderPayload
{
public:
    // The builder's resource name and the name it is written under.
    static constexpr char BuilderName[] = "mkisofs";

    // Throws BuildError when the directory or a file cannot be made. Tests pass the resource
    // name of a stand-in builder.
    explicit BuilderPayload(const QString& builderResource = QLatin1String(BuilderName));

    QString directory() const { return m_directory.path(); }
    QString builderPath() const;
    // The given environment with the payload directory first on LD_LIBRARY_PATH, so the
    // builder finds its libraries beside it.
    QProcessEnvironment
    builderEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

private:
    QTemporaryDir m_directory;
};
