#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// The sum of the sizes of all regular files below folderPath (with or without a trailing '/').
// Links below the folder are neither counted nor entered; what cannot be read adds nothing.
qint64 folderSize(const QString& folderPath);

// The label text for a total: plain digits below 10^15, else the 15-significant-digit
// scientific form ("1E15", "1.12589990684262E15") with the locale's decimal separator.
QString folderSizeText(qint64 total, const QLocale& locale = QLocale());
