#pragma once

#include "app/FileDialogAnswer.h"

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// A chooser of a folder to read or of a file to save. It remembers the path confirmed last,
// opens with it selected, and keeps it when the user cancels; the file to save is taken even
// when it exists, without asking.
class FileChooser
{
public:
    enum class Kind
    {
        Folder,
        SaveFile
    };

    explicit FileChooser(Kind kind, QWidget* parent = nullptr);

    void setTitle(const QString& title) { m_title = title; }
    // For a file to save: added to a name confirmed without one.
    void setDefaultSuffix(const QString& suffix) { m_defaultSuffix = suffix; }
    // For a file to save, in QFileDialog's form: "description (patterns)".
    void setNameFilter(const QString& filter) { m_nameFilter = filter; }

    // Shows the chooser and returns at once; once it is gone, a confirmed path has become
    // path(), absolute, and `closed` runs, whether the user confirmed or cancelled.
    void open(std::function<void()> closed);
    QString path() const { return m_path; }
    // A path chosen elsewhere (command line, drop), which the chooser then opens with.
    void setPath(const QString& path) { m_path = path; }

    // A folder path as the folder chooser gives it: absolute, clean, without a closing slash.
    static QString folderFormOf(const QString& path);

    // For tests: the next open() of a chooser of that kind hands its chooser, fully set up, to
    // the answer instead of showing it; the answer accepts or rejects it (or throws, as a
    // failing chooser would).
    static void setNextAnswer(Kind kind, FileDialogAnswer answer);

private:
    Kind m_kind;
    QWidget* m_parent;
    QString m_title;
    QString m_defaultSuffix;
    QString m_nameFilter;
    QString m_path;
};
