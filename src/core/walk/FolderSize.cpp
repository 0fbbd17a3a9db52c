/*
 * Measures a folder through FolderWalker and formats a total from its decimal digits, without
 * floating point.
 */
#include "walk/FolderSize.h"

#include "walk/FolderWalker.h"

#include <QFile>

#include <string>

qint64 folderSize(const QString& folderPath)
{
    return FolderWalker().totalSize(QFile::encodeName(folderPath));
}

QString folderSizeText(qint64 total, const QLocale& locale)
{
    constexpr size_t Precision = 15;
    // Negating as unsigned also works for the smallest qint64, whose magnitude no qint64 holds.
    const quint64 magnitude = total < 0 ? 0 - quint64(total) : quint64(total);
    const QString sign = total < 0 ? QStringLiteral("-") : QString();
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= Precision)
        return sign + QString::fromStdString(digits);

    // Round half up to 15 significant digits; the integer's digits are exact.
    int exponent = int(digits.size()) - 1;
    // 1125899906842624 has 4 as its 16th digit and is cut to 1.12589990684262E15.
    const bool roundUp = digits[Precision] >= '5';
    digits.resize(Precision);
    if (roundUp) {
        auto digit = digits.rbegin();
        while (digit != digits.rend() && *digit == '9')
            *digit++ = '0';
        if (digit == digits.rend()) {
            // All nines carried over: 9999999999999995 becomes fifteen zeros, then 1 and fourteen
            // zeros with the exponent up from 15 to 16, giving 1E16.
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++*digit;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString text = sign + QLatin1Char(digits.front());
    if (digits.size() > 1)
        text += locale.decimalPoint() + QString::fromStdString(digits.substr(1));
    return text + QLatin1Char('E') + QString::number(exponent);
}
