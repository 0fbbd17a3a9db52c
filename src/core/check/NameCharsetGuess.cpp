/*
 * Guesses which charset a list of raw file names was written in, by decoding a sample of them with
 * each candidate and scoring how much the text looks like words. likelyNameCharsets() tests for
 * UTF-8 first, then runs the candidates through decode() and wordLikeness() and keeps the best
 * score. A single name that fails to decode, or a single implausible character, rules a candidate
 * out for the whole sample. No state survives a call.
 */
#include "check/NameCharsetGuess.h"

#include "support/DisplayName.h"
#include "support/IconvConverter.h"

#include <QChar>

#include <algorithm>
#include <optional>

namespace {

// Candidates in the order that breaks ties: the most common first.
const char* const Candidates[] = {
    "CP1252", "CP1250", "CP1251", "KOI8-R", "CP1253", "CP1254", "CP1255", "CP1256", "CP1257",
    "CP874",  "CP932",  "EUC-JP", "CP936",  "CP949",  "CP950",  "CP850",  "CP437",  "CP866",
};

constexpr qsizetype SampleSize = 64;
constexpr double WordLikeScore = 0.5;

std::optional<QString> decode(const char* charset, const QByteArray& name)
{
    const std::optional<QByteArray> output = IconvConverter("UTF-16LE", charset).convert(name);
    if (!output)
        return std::nullopt;
    const qsizetype units = output->size() / 2;
    QString text(units, Qt::Uninitialized);
    // The low byte comes first whatever the host's byte order: 0x1f 0x04 gives U+041F. Without the
    // uchar casts a negative char would sign-extend over the other byte.
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(char16_t(uchar(output->at(2 * i)) | (uchar(output->at(2 * i + 1)) << 8)));
    return text;
}

bool isUnlikelyInNames(QChar c)
{
    // Characters are examined one UTF-16 unit at a time, so one beyond U+FFFF appears as
    // surrogates and is refused too.
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
        return true;
    default:
        break;
    }
    // Half-width katakana and lone Hangul letters come from bytes misread, rarely from names.
    const char16_t u = c.unicode();
    return (u >= 0xff61 && u <= 0xff9f) || (u >= 0x3131 && u <= 0x318e);
}

bool isLetterOf(const QString& text, qsizetype at, QChar::Script script)
{
    // An index outside the text gives false, so callers may pass i - 1 and i + 1 unchecked.
    return at >= 0 && at < text.size() && text.at(at).isLetter() && text.at(at).script() == script;
}

// How much a reading looks like words, per character that is not ASCII. Letters and currency
// signs count for, other symbols against; so do runs of three or more accented Latin letters
// (Cyrillic or Greek read as Latin), a lone letter of an alphabet other than Latin (real words
// have several), an accented Latin letter with no letter beside it, a capital right after a
// small letter, and a change of script inside a word.
std::optional<double> wordLikeness(const QList<QString>& readings)
{
    double score = 0;
    qsizetype counted = 0;
    for (const QString& text : readings) {
        int latinRun = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const QChar previous = i > 0 ? text.at(i - 1) : QChar();
            const bool ascii = c.unicode() < 0x80;
            // An ASCII letter resets the run. Four accented letters in a row score 1 + 1 - 1 - 1 =
            // 0.
            latinRun =
                !ascii && c.isLetter() && c.script() == QChar::Script_Latin ? latinRun + 1 : 0;
            if (!ascii) {
                if (isUnlikelyInNames(c))
                    return std::nullopt;
                ++counted;
                if (!c.isLetter()) {
                    score += c.category() == QChar::Symbol_Currency ? 1 : -1;
                    continue;
                }
                score += 1;
                if (latinRun >= 3)
                    score -= 2;
                const QChar::Script script = c.script();
                const bool alone =
                    !isLetterOf(text, i - 1, script) && !isLetterOf(text, i + 1, script);
                if (alone && script == QChar::Script_Latin) {
                    // A neighbour of another script costs its point in the script check below, so
                    // only a letter with no letter on either side pays here.
                    if ((i == 0 || !previous.isLetter()) &&
                        (i + 1 == text.size() || !text.at(i + 1).isLetter()))
                        score -= 1;
                } else if (alone && script != QChar::Script_Han &&
                           script != QChar::Script_Hiragana && script != QChar::Script_Katakana &&
                           script != QChar::Script_Hangul) {
                    score -= 2;
                }
            }
            // Pairs of two ASCII letters are skipped; at least one side must come from the bytes
            // in doubt.
            if (c.isLetter() && previous.isLetter() && (!ascii || previous.unicode() >= 0x80)) {
                if (previous.isLower() && c.isUpper())
                    score -= 1;
                if (previous.script() != c.script())
                    score -= 1;
            }
        }
    }
    if (counted == 0)
        return std::nullopt;
    // The average lets readings of different lengths compare. The CP1251 bytes of "Привет" score
    // 6/6 as CP1251, 5/6 as KOI8-R ("оПХБЕР", a capital after a small letter) and -2/6 as CP1252
    // ("Ïðèâåò", a long accented run).
    return score / double(counted);
}

bool withinLatin1(const QList<QString>& readings)
{
    for (const QString& text : readings) {
        for (const QChar c : text) {
            if (c.unicode() >= 0x80 && (c.unicode() < 0xa0 || c.unicode() > 0xff))
                return false;
        }
    }
    return true;
}

} // namespace

QStringList likelyNameCharsets(const QList<QByteArray>& names, const Charset& chosen)
{
    const QList<QByteArray> sample = names.first(std::min(names.size(), SampleSize));
    if (sample.isEmpty())
        return {};
    if (!chosen.isUtf8() && std::all_of(sample.begin(), sample.end(), isValidUtf8))
        return {QStringLiteral("UTF-8")};

    QString best;
    // Starting at the threshold with a strict comparison refuses a score of exactly 0.5, and lets
    // the earlier candidate win a tie.
    double bestScore = WordLikeScore;
    bool bestWithinLatin1 = false;
    for (const char* candidate : Candidates) {
        const QString name = QString::fromLatin1(candidate);
        if (name.compare(chosen.name(), Qt::CaseInsensitive) == 0)
            continue;
        QList<QString> readings;
        for (const QByteArray& bytes : sample) {
            const std::optional<QString> reading = decode(candidate, bytes);
            if (!reading)
                break;
            readings.append(*reading);
        }
        // Fewer readings than names means that decoding stopped at a failure.
        if (readings.size() != sample.size())
            continue;
        const std::optional<double> score = wordLikeness(readings);
        if (score && *score > bestScore) {
            best = name;
            bestScore = *score;
            bestWithinLatin1 = withinLatin1(readings);
        }
    }
    if (best.isEmpty())
        return {};
    // CP1252 and ISO 8859-1 differ only in bytes 0x80 to 0x9f. When the sample uses none of them
    // both read alike, so both are offered, unless ISO 8859-1 is already the chosen one.
    if (best == QLatin1String("CP1252") && bestWithinLatin1 &&
        chosen.name().compare(QLatin1String("iso8859-1"), Qt::CaseInsensitive) != 0)
        return {QStringLiteral("iso8859-1"), best};
    return {best};
}
