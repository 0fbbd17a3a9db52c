/*
 * Reads progress lines that a builder prints and prepares text and paths around that output. A
 * percentage is parsed first; an estimated finish is accepted only on a line whose percentage
 * parsed, from the text right after it, and then only as an exact fixed-width date. Anything that
 * does not fit gives an empty optional rather than a partial value. The remaining functions
 * shorten messages and build folder prefixes as bytes. No state is kept between calls, so they can
 * be used in any order.
 */
#include "builders/BuilderOutput.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr qsizetype QuotedHeadLines = 4;
constexpr qsizetype QuotedTailLines = 4;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Expects digits only and has no overflow check; the callers here pass at most four, once
// allDigits() has accepted them.
int digitsValue(QByteArrayView digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// Index of the three-letter name in the list, or -1.
template <std::size_t N>
int nameIndex(const std::array<QByteArrayView, N>& names, QByteArrayView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name)
            return int(i);
    }
    return -1;
}

// A date as "Www Mmm dd hh:mm:ss yyyy" (C's asctime, its newline already cut off): the day
// of the month is padded to two places, the time zero-padded, the year in full.
std::optional<QDateTime> parseCtimeDate(QByteArrayView text, DayPadding padding)
{
    static constexpr std::array<QByteArrayView, 7> weekdays = {"Mon", "Tue", "Wed", "Thu",
                                                               "Fri", "Sat", "Sun"};
    static constexpr std::array<QByteArrayView, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    constexpr qsizetype dateLength = 24;

    // The length is tested first, so every fixed index and slice below stays in range.
    if (text.size() != dateLength || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':' || text[19] != ' ')
        return std::nullopt;
    const int weekday = nameIndex(weekdays, text.first(3));
    const int month = nameIndex(months, text.sliced(4, 3));
    // With Space, " 5" leaves the one digit "5", while "05" is read as two digits and rejected for
    // its leading zero. With zero padding it is the other way round.
    const bool dayPadded = text[8] == (padding == DayPadding::Space ? ' ' : '0');
    const QByteArrayView dayDigits = text.sliced(dayPadded ? 9 : 8, dayPadded ? 1 : 2);
    const QByteArrayView hour = text.sliced(11, 2);
    const QByteArrayView minute = text.sliced(14, 2);
    const QByteArrayView second = text.sliced(17, 2);
    const QByteArrayView year = text.sliced(20, 4);
    if (weekday < 0 || month < 0 || !allDigits(dayDigits) || dayDigits[0] == '0' ||
        !allDigits(hour) || !allDigits(minute) || !allDigits(second) || !allDigits(year) ||
        year[0] == '0')
        return std::nullopt;

    const QDate date(digitsValue(year), month + 1, digitsValue(dayDigits));
    const QTime time(digitsValue(hour), digitsValue(minute), digitsValue(second));
    // Qt counts Monday as 1, the list as 0. A weekday that contradicts the date rejects the line.
    if (!date.isValid() || !time.isValid() || date.dayOfWeek() != weekday + 1)
        return std::nullopt;
    // A local time skipped by a daylight saving change is not a valid moment.
    const QDateTime moment(date, time);
    // Comparing the time also catches a moment that Qt shifted out of the gap instead of marking
    // it invalid.
    if (!moment.isValid() || moment.time() != time)
        return std::nullopt;
    return moment;
}

QByteArray folderPrefixOf(const QString& folder)
{
    QByteArray prefix = QFile::encodeName(folder);
    while (prefix.endsWith('/'))
        prefix.chop(1);
    return prefix + '/';
}

} // namespace

bool allDigits(QByteArrayView text)
{
    for (const char c : text) {
        if (!isDigit(c))
            return false;
    }
    // Empty text does not count as digits.
    return !text.isEmpty();
}

// The percentage comes in hundredths, with the offset just after "% done": "  9.57% done" gives
// 957 and 12.
std::optional<std::pair<int, qsizetype>> percentAndRest(QByteArrayView line)
{
    constexpr QByteArrayView percentSuffix = "% done";
    constexpr int maxWholeDigits = 3;

    qsizetype at = 0;
    while (at < line.size() && line[at] == ' ')
        ++at;

    int whole = 0;
    const qsizetype wholeStart = at;
    // Stopping after three digits bounds the value; a fourth digit then fails the test for the
    // point.
    while (at < line.size() && isDigit(line[at]) && at - wholeStart < maxWholeDigits)
        whole = whole * 10 + (line[at++] - '0');
    if (at == wholeStart)
        return std::nullopt;

    if (line.size() - at < 3 || line[at] != '.' || !isDigit(line[at + 1]) || !isDigit(line[at + 2]))
        return std::nullopt;
    if (!line.sliced(at + 3).startsWith(percentSuffix))
        return std::nullopt;
    if (whole > 100)
        return std::nullopt;
    const int hundredths = whole * 100 + (line[at + 1] - '0') * 10 + (line[at + 2] - '0');
    // 100.01 to 100.99 pass the check above and are capped at 10000.
    return std::pair{std::min(hundredths, 10000), at + 3 + percentSuffix.size()};
}

std::optional<QDateTime> estimatedFinishOf(QByteArrayView line, DayPadding padding)
{
    constexpr QByteArrayView finishIntro = ", estimate finish ";
    const auto percent = percentAndRest(line);
    if (!percent)
        return std::nullopt;
    const QByteArrayView rest = line.sliced(percent->second);
    if (!rest.startsWith(finishIntro))
        return std::nullopt;
    return parseCtimeDate(rest.sliced(finishIntro.size()), padding);
}

QString withoutPayloadDirectory(QString text, const QString& payloadDirectory)
{
    // An empty directory would otherwise strip every slash from the text.
    if (payloadDirectory.isEmpty())
        return text;
    return text.remove(payloadDirectory + QLatin1Char('/'));
}

QByteArray builderFolderPrefix(const QString& folder)
{
    // Without this case an empty folder would become "/", the prefix of any absolute path.
    return folder.isEmpty() ? QByteArray() : folderPrefixOf(folder);
}

QString quotedMessages(const QStringList& messages)
{
    // Up to eight messages are quoted whole; of nine, the fifth gives way to the ellipsis.
    if (messages.size() <= QuotedHeadLines + QuotedTailLines)
        return messages.join(QLatin1Char('\n'));
    return (messages.first(QuotedHeadLines) + QStringList{QStringLiteral("…")} +
            messages.last(QuotedTailLines))
        .join(QLatin1Char('\n'));
}
