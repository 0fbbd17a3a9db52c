/*
 * Builds one line of text that a shell splits back into the builder's program and arguments.
 * shellText() puts the library path assignment first, then the program, then the arguments in
 * their order. File names and arguments go through shellWord(), which picks the lightest quoting
 * that keeps the bytes; the payload expression is inserted as it stands, so the caller must pass
 * it already quoted for the shell.
 */
#include "builder/BuilderCommandLine.h"

#include <QFile>

#include <algorithm>

namespace {

bool isPlainShellByte(char byte)
{
    const auto c = static_cast<unsigned char>(byte);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("_@%+=:,./-").contains(byte);
}

bool isControlByte(char byte)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
    // without the cast.
    const auto c = static_cast<unsigned char>(byte);
    return c < 0x20 || c == 0x7f;
}

// Text that reads back as the same bytes: quoted as it is, a legacy name would be pasted back
// in the local encoding, which is another name.
bool isLocalText(const QByteArray& bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString escapedWord(const QByteArray& bytes)
{
    QString word = QStringLiteral("$'");
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        // A newline becomes \x0a: the zero padding keeps two digits for every escaped byte.
        if (byte == '\\' || byte == '\'')
            word += QStringLiteral("\\") + QLatin1Char(byte);
        else if (c >= 0x20 && c < 0x7f)
            word += QLatin1Char(byte);
        else
            word += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return word + QLatin1Char('\'');
}

} // namespace

QString shellWord(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("''");
    if (std::all_of(bytes.cbegin(), bytes.cend(), isPlainShellByte))
        return QString::fromLatin1(bytes);
    if (std::any_of(bytes.cbegin(), bytes.cend(), isControlByte) || !isLocalText(bytes))
        return escapedWord(bytes);
    QString text = QFile::decodeName(bytes);
    // it's becomes 'it'\''s': the quotes close, an escaped quote follows, and they open again.
    text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QStringLiteral("'") + text + QLatin1Char('\'');
}

QString BuilderCommandLine::shellText(const QString& payloadExpression) const
{
    // The builder finds its libraries beside it, as it did when Tavrenix ran it.
    QStringList words = {QStringLiteral("LD_LIBRARY_PATH=") + payloadExpression};
    // The slash keeps /tmp/ab/x from matching the directory /tmp/a.
    const QString payloadPrefix = payloadDirectory + QLatin1Char('/');
    if (!payloadDirectory.isEmpty() && program.startsWith(payloadPrefix))
        words.append(payloadExpression + QLatin1Char('/') +
                     shellWord(QFile::encodeName(program.mid(payloadPrefix.size()))));
    else
        words.append(shellWord(QFile::encodeName(program)));
    for (const QByteArray& argument : arguments)
        words.append(shellWord(argument));
    return words.join(QLatin1Char(' '));
}
