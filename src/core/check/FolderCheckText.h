#pragma once

#include <QString>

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

// The error box for a refused build: every kind of problem with its remedy and its first few
// occurrences; the details list each occurrence. Empty when the report refuses nothing.
CheckMessage refusalMessage(const FolderCheckReport& report);

// The question before building without the entries that cannot be read (Yes/No, No the
// default). Empty when every entry can be read.
CheckMessage unreadableQuestion(const FolderCheckReport& report);

// For the success box after "All Done !": one sentence on what the Joliet tree (what Windows
// shows) has differently, and the details listing each change as old → new. Empty when
// nothing differs.
CheckMessage jolietNotes(const FolderCheckReport& report);

// For the success box after "All Done !": a sentence for each kind of change the image holds
// that the user is not told otherwise (the Joliet tree's first, then folders moved into
// rr_moved, link targets, dates, names that differ in letter case only), each with its count;
// the details list each change. Empty when nothing differs.
CheckMessage successNotes(const FolderCheckReport& report);
