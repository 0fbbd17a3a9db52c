#pragma once

#include "builders/ImageBuilder.h"

#include <QString>
#include <QStringList>

// xorriso's own sentences in the check's texts and in the success box.
QString xorrisoTooLargeFilesSentence(int count);
QString xorrisoUnstorableLinksSentence(int count);
QString xorrisoUnstorableLinksHeading();
QString xorrisoLongPathsSentence(int count);
// rockRidgeKeepsEveryDate: the version embedded keeps such dates whole in the Rock Ridge tree.
QString xorrisoYearChangesSentence(int count, bool rockRidgeKeepsEveryDate);
QString xorrisoNameChangesNote();
QStringList xorrisoSuccessSentences(BuilderReason reason, qint64 largeFiles);
