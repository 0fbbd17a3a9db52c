#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A local name or path (raw bytes) for the user's eyes: read as UTF-8, as the file managers of
// the system show it. A byte that is not part of valid UTF-8, and a control character, shows as
// \xHH, so that nothing is dropped and no line is broken.
QString displayLocalName(QByteArrayView name);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// A Joliet name for the user's eyes: control characters and line or paragraph separators show
// as \uHHHH.
QString displayJolietName(QStringView name);

// At most maxLength characters: a longer text keeps its start and end around an ellipsis.
QString elidedMiddle(const QString& text, qsizetype maxLength);
