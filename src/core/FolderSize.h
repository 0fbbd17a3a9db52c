#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// The running total of the last folder scan, in bytes; the caller resets it before a scan.
extern qint64 FolderSizeTotal;

// Size of the regular file at path (lstat, links not followed), or -1 when path names no
// regular file.
qint64 FileSizeOf(const QString& path);

// Adds the sizes of all regular files below folderPath (with or without a trailing '/') to
// FolderSizeTotal and returns FolderSizeTotal. Links below the folder are neither counted nor
// entered; what cannot be read adds nothing. Nothing is reported or shown.
qint64 FolderSize(const QString& folderPath);

// The label text for a total: plain digits below 10^15, else the 15-significant-digit
// scientific form ("1E15", "1.12589990684262E15") with the locale's decimal separator.
QString FolderSizeText(qint64 total, const QLocale& locale = QLocale());
