#pragma once

#include "builders/ImageBuilder.h"

#include <QString>
#include <QStringList>

// xorriso's own sentences in the check's texts and in the success box.
QString xorrisoTooLargeFilesSentence(int count);
QString xorrisoUnstorableLinksSentence(int count);
QString xorrisoUnstorableLinksHeading();
QString xorrisoLongPathsSentence(int count);
QString xorrisoYearChangesSentence(int count);
QString xorrisoNameChangesNote();
QStringList xorrisoSuccessSentences(BuilderReason reason, qint64 largeFiles);
