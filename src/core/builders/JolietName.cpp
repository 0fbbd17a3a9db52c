/*
 * Character replacement and cutting for Joliet names, done in place on a JolietName that also
 * records what was changed.
 */
#include "builders/JolietName.h"

bool isReplacedInJoliet(char16_t c)
{
    switch (c) {
    case u'*':
    case u'/':
    case u':':
    case u';':
    case u'?':
    case u'\\':
        return true;
    default:
        return c < 0x20 || c == 0x7f;
    }
}

void replacePairs(JolietName& result)
{
    QString& name = result.name;
    qsizetype out = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() &&
            name.at(i + 1).isLowSurrogate()) {
            // out never runs ahead of i, so only units already read are overwritten. An "a", an
            // emoji and a "b" (4 units) become "a_b", with replaced raised by 1.
            name[out++] = QLatin1Char('_');
            ++i;
            ++result.replaced;
        } else {
            name[out++] = name.at(i);
        }
    }
    name.truncate(out);
}

void cutTo(JolietName& result, qsizetype units)
{
    if (result.name.size() > units) {
        result.name.truncate(units);
        result.cut = true;
    }
}
