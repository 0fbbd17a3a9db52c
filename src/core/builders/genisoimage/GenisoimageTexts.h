#pragma once

#include <QString>

// genisoimage's own sentences in the check's texts.
// xorrisoStoresThem: this copy embeds xorriso, which stores such files.
QString genisoimageTooLargeFilesSentence(int count, bool xorrisoStoresThem);
QString genisoimageUnstorableLinksSentence(int count);
QString genisoimageUnstorableLinksHeading();
QString genisoimageLongPathsSentence(int count);
QString genisoimageYearChangesSentence(int count, int firstYear, int firstStored);
QString genisoimageNameChangesNote();
