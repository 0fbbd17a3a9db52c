#pragma once

#include <QString>
#include <QStringList>

struct FolderCheckReport;

// A message box's main text and its details.
struct CheckMessage
{
    QString text;
    QString details;

    bool isEmpty() const { return text.isEmpty(); }
};

// At most this many lines in a box's main text, long ones counted as they wrap, so that the box
// fits on a 768-pixel-high screen.
inline constexpr int MaxCheckTextLines = 20;

// At most this many items in each section of the details of a question or a success box, the
// rest counted in one line, so that a large folder's details stay readable and quick to show.
inline constexpr qsizetype MaxDetailItems = 200;

// One section of a box's details: its title with the count, the note, then the items (at most
// MaxDetailItems of them; the rest of count, less the summarized ones that the note tells of,
// in one line "… and N more, not listed").
QString detailsSection(const QString& title, qint64 count, const QStringList& items,
                       const QString& note = {}, qint64 summarized = 0);

// The error box for a refused build: every kind of problem with its remedy and its first few
// occurrences; the details list each occurrence. Empty when the report refuses nothing.
CheckMessage refusalMessage(const FolderCheckReport& report);

// The question before a build (Yes/No, No the default) without the entries that cannot be
// read, and with the private ones that everyone may read in the image; one section each. Empty
// when there are none.
CheckMessage buildQuestion(const FolderCheckReport& report);

// For the success box after "All Done !": one sentence on what the Joliet tree (what Windows
// shows) has differently, and the details listing each change as old → new. Empty when
// nothing differs.
CheckMessage jolietNotes(const FolderCheckReport& report);

// For the success box after "All Done !": a sentence for each kind of change the image holds
// that the user is not told otherwise (private entries readable by everyone first, then the
// Joliet tree's, folders moved into rr_moved, link targets, dates, names that differ in letter
// case only), each with its count; the details list each change. Empty when nothing differs.
CheckMessage successNotes(const FolderCheckReport& report);
