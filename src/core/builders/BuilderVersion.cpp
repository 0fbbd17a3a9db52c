/*
 * Turns a builder's version output into three numbers and back into text. Parsing starts at the
 * first occurrence of the program's name and a blank, and tries no later one if that fails.
 */
#include "builders/BuilderVersion.h"

#include <array>
#include <charconv>

QString BuilderVersion::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
}

std::optional<BuilderVersion> parseBuilderVersion(QByteArrayView output, QByteArrayView program)
{
    const QByteArray intro = program.toByteArray() + ' ';
    const qsizetype at = output.indexOf(intro);
    if (at < 0)
        return std::nullopt;
    const char* position = output.data() + at + intro.size();
    const char* const end = output.data() + output.size();
    std::array<int, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (position == end || *position != '.')
                return std::nullopt;
            ++position;
        }
        // Reads digits up to the first other character, so "1.5.8.pl02" ends after 8; no digits,
        // or a number too large for int, is an error.
        const auto [next, error] = std::from_chars(position, end, parts[i]);
        if (error != std::errc() || next == position)
            return std::nullopt;
        position = next;
    }
    return BuilderVersion{parts[0], parts[1], parts[2]};
}
