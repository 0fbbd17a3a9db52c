#pragma once

#include "request/Charset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The charsets of the main window's list that names not valid in the chosen charset most
// likely are written in, best first: "UTF-8" when they are valid UTF-8, else the charset whose
// reading looks most like words (letters of one script, natural case). "iso8859-1" and
// "CP1252" come together when both read the names alike. Empty when none reads them well.
QStringList likelyNameCharsets(const QList<QByteArray>& names, const Charset& chosen);
