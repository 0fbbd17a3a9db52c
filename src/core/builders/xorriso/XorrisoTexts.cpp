/*
 * Turns counts, limits and the reason for choosing xorriso into translated sentences, keeping no
 * state between calls. Qt finds each translation by its context and English text together, so
 * rewording a literal here loses its translations until the catalogues follow. Where a count is
 * given, translate picks the plural form from it and writes it in place of %Ln. Some limits are
 * spelled out in the words themselves and have to agree with the constants the check compares
 * against.
 */
#include "builders/xorriso/XorrisoTexts.h"

#include "builders/xorriso/XorrisoLimits.h"
#include "support/TextNumbers.h"

#include <QCoreApplication>

// The check's texts and the success box's, in their contexts of the catalogues.

namespace {

// Why xorriso made the image, in one sentence.
QString reasonSentence(BuilderReason reason)
{
    // No default label, so a compiler that checks enum switches can point out a reason added
    // later; until it has a case, it gets the plain sentence at the end.
    switch (reason) {
    case BuilderReason::LargeFiles:
        return QCoreApplication::translate("BuildOutcomeText",
                                           "The image was made by xorriso, not genisoimage, which "
                                           "cannot store files of 4 GiB or more.");
    case BuilderReason::DefaultLimits:
        return QCoreApplication::translate(
            "BuildOutcomeText", "The image was made by xorriso, not genisoimage, which "
                                "cannot store some of the folder's links or deep folders.");
    case BuilderReason::DefaultNames:
        return QCoreApplication::translate("BuildOutcomeText",
                                           "The image was made by xorriso, not genisoimage, which "
                                           "cannot write some of the folder's names or its volume "
                                           "label in the Joliet tree.");
    case BuilderReason::Reproducible:
        return QCoreApplication::translate(
            "BuildOutcomeText", "The image was made by xorriso, not genisoimage: "
                                "SOURCE_DATE_EPOCH is set, and only xorriso makes the same "
                                "image of the same folder every time.");
    case BuilderReason::Forced:
        return QCoreApplication::translate(
            "BuildOutcomeText", "The image was made by xorriso, as the command line asked.");
    case BuilderReason::OnlyEmbedded:
        return QCoreApplication::translate("BuildOutcomeText",
                                           "The image was made by xorriso, the only image builder "
                                           "in this copy of Tavrenix.");
    case BuilderReason::Default:
        break;
    }
    return QCoreApplication::translate("BuildOutcomeText", "The image was made by xorriso.");
}

} // namespace

QString xorrisoTooLargeFilesSentence(int count)
{
    // translate fills in %Ln first, which leaves %1 for arg. The limit is the constant the check
    // compares with, and a file of exactly that size still passes.
    return QCoreApplication::translate("FolderCheckText",
                                       "%Ln files are too large for the image builder "
                                       "xorriso (over %1 bytes). Split them or move them out",
                                       nullptr, count)
        .arg(number(MaxXorrisoFileBytes));
}

QString xorrisoUnstorableLinksSentence(int count)
{
    // Both limits are literal text: a target of 1,023 bytes and a part of 255 still pass in
    // xorrisoStoresLinkTarget and hasLongLinkPart, so a change there must be made here too.
    return QCoreApplication::translate("FolderCheckText",
                                       "%Ln link(s) have a target of 1,024 bytes or more, "
                                       "or with a part (a name between two '/') longer than "
                                       "255 bytes, which the image builder xorriso cannot "
                                       "write: shorten the target",
                                       nullptr, count);
}

QString xorrisoUnstorableLinksHeading()
{
    return QCoreApplication::translate("FolderCheckText",
                                       "Links whose targets xorriso cannot write");
}

QString xorrisoLongPathsSentence(int count)
{
    // The length counts the folder's own path, a '/' and the path inside: 4,000 + 1 + 95 bytes
    // make 4,096, one more than longestPathFor allows.
    return QCoreApplication::translate("FolderCheckText",
                                       "%Ln entries have a path on disk too long for the image "
                                       "builder xorriso (4,096 bytes or more, the folder's own "
                                       "path included): shorten their names or move the folder "
                                       "up",
                                       nullptr, count);
}

QString xorrisoYearChangesSentence(int count, bool rockRidgeKeepsEveryDate)
{
    // For a date in 2200, the first text says that Rock Ridge keeps it and Joliet holds the end of
    // 2155; the second says that the whole image holds the end of 2155.
    if (rockRidgeKeepsEveryDate)
        return QCoreApplication::translate("FolderCheckText",
                                           "%Ln date(s) before 1900 or after 2155 are kept in the "
                                           "Rock Ridge tree (what Linux shows) but stored in the "
                                           "Joliet tree (what Windows shows) as the nearest date "
                                           "it holds: 1 January 1900, 00:00:00, or 31 December "
                                           "2155, 23:59:59 (UTC).",
                                           nullptr, count);
    return QCoreApplication::translate("FolderCheckText",
                                       "%Ln date(s) before 1900 or after 2155 are stored as the "
                                       "nearest date the image holds: 1 January 1900, 00:00:00, "
                                       "or 31 December 2155, 23:59:59 (UTC).",
                                       nullptr, count);
}

QString xorrisoNameChangesNote()
{
    // 103 is the bound that suits every name: finishXorrisoJolietName lets a file name with an
    // extension reach 104 units, but cuts folders and other names at 103.
    return QCoreApplication::translate("FolderCheckText",
                                       "(They keep their form once renamed without * / : ; "
                                       "? \\ or emoji and within 103 characters.)");
}

// Beyond why it made the image: how it stores what genisoimage could not.
QStringList xorrisoSuccessSentences(BuilderReason reason, qint64 largeFiles)
{
    QStringList sentences{reasonSentence(reason)};
    // Without large files the list holds the reason alone, so the box never speaks of 0 files.
    if (largeFiles > 0) {
        // A file of exactly 4 GiB already needs two extents, as one holds 2,048 bytes less.
        // translate takes its count as an int, while largeFiles has 64 bits, so it goes through
        // formCount.
        sentences.append(QCoreApplication::translate(
            "BuildOutcomeText",
            "%Ln files of 4 GiB or more are stored in several extents (ISO level 3): Linux "
            "reads them whole; other systems may not read them whole.",
            nullptr, formCount(largeFiles)));
    }
    // Links and special files missing from the Joliet tree are among the check's notes.
    return sentences;
}
