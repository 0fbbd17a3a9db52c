#pragma once

#include <QString>

// genisoimage's own sentences in the check's texts.
QString genisoimageTooLargeFilesSentence(int count);
QString genisoimageUnstorableLinksSentence(int count);
QString genisoimageUnstorableLinksHeading();
QString genisoimageLongPathsSentence(int count);
QString genisoimageYearChangesSentence(int count, int firstYear, int firstStored);
QString genisoimageNameChangesNote();
