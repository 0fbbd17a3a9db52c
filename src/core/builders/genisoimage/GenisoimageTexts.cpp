/*
 * Builds the sentences that tell the user what genisoimage cannot store or will change. Each
 * English text is also the key to its translation in the "FolderCheckText" context, so rewording
 * one drops its translations until the catalogues follow. Where a count is passed, translate()
 * picks the plural form and fills %Ln; the numbered places are left for arg() afterwards.
 */
#include "builders/genisoimage/GenisoimageTexts.h"

#include "builders/genisoimage/GenisoimageLimits.h"
#include "support/TextNumbers.h"

#include <QCoreApplication>

// The check's texts, in its context of the catalogues.

QString genisoimageTooLargeFilesSentence(int count, bool xorrisoStoresThem)
{
    // Both branches keep a complete literal, since the tool that collects texts for translation
    // cannot read one assembled at run time.
    const QString sentence =
        xorrisoStoresThem
            ? QCoreApplication::translate("FolderCheckText",
                                          "%Ln files are too large for the image builder "
                                          "genisoimage (over %1 bytes), and xorriso, which can "
                                          "store them, is not used for this build. Split them or "
                                          "move them out",
                                          nullptr, count)
            : QCoreApplication::translate("FolderCheckText",
                                          "%Ln files are too large for the image builder "
                                          "genisoimage (over %1 bytes), the only one in this copy "
                                          "of Tavrenix. Split them or move them out",
                                          nullptr, count);
    // The limit comes from the constant, so the sentence follows it if it changes.
    return sentence.arg(number(MaxGenisoimageFileBytes));
}

QString genisoimageUnstorableLinksSentence(int count)
{
    return QCoreApplication::translate("FolderCheckText",
                                       "%Ln link(s) have targets the image cannot "
                                       "hold: shorten the target or make it relative",
                                       nullptr, count);
}

QString genisoimageUnstorableLinksHeading()
{
    return QCoreApplication::translate("FolderCheckText",
                                       "Links whose targets the image cannot hold");
}

QString genisoimageLongPathsSentence(int count)
{
    // These numbers are written out by hand, each one more than genisoimageLongestPathBytes allows
    // (4,095 and 4,092); a change there has to be repeated here.
    return QCoreApplication::translate("FolderCheckText",
                                       "%Ln entries have a path on disk too long for the image "
                                       "builder genisoimage (4,096 bytes or more for a file, "
                                       "4,093 for a folder, the folder's own path included): "
                                       "shorten their names or move the folder up",
                                       nullptr, count);
}

QString genisoimageYearChangesSentence(int count, int firstYear, int firstStored)
{
    // For 2200 stored as 1944, firstYear fills %1 and firstStored %2. QString::number adds no
    // digit grouping, which would spoil a year.
    return QCoreApplication::translate("FolderCheckText",
                                       "%Ln date(s) before 1900 or after 2155 read another year "
                                       "in the image, which holds the years 1900 to 2155 only "
                                       "(%1 reads %2).",
                                       nullptr, count)
        .arg(QString::number(firstYear), QString::number(firstStored));
}

QString genisoimageNameChangesNote()
{
    return QCoreApplication::translate("FolderCheckText",
                                       "(They keep their form once renamed without * / : "
                                       "; ? \\ and within 103 characters.)");
}
