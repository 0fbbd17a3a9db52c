#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The command line a builder was started with, as the job hands it to whoever shows it: the
// program (written into the payload directory), its arguments exactly as the builder got them,
// and the payload directory itself, which also holds the builder's libraries and is its
// working directory.
struct BuilderCommandLine
{
    QString program;
    QList<QByteArray> arguments;
    QString payloadDirectory;

    // The line as a shell reads it: each word quoted where it needs to be, and the payload
    // directory written as `payloadExpression` (for instance "$TAVRENIX_PAYLOAD" in double
    // quotes), since the directory is private to one build and goes with it.
    QString shellText(const QString& payloadExpression) const;
};

// One word for a POSIX shell: as it is when nothing in it is special to the shell, in single
// quotes when it is text, and in $'…' with \xHH escapes when it holds control characters or
// bytes that are not text in the local encoding (a name in a legacy charset).
QString shellWord(const QByteArray& bytes);
