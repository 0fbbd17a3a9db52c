#include "builders/xorriso/XorrisoJoliet.h"

namespace {

// It keeps DEL, which genisoimage replaces.
bool isReplacedByXorriso(char16_t c)
{
    return c != 0x7f && isReplacedInJoliet(c);
}

} // namespace

// Measured name by name: a folder's name, or one without a dot or
// ending in one, is cut at 103 units. A file name with an extension keeps up to 104 units,
// dot included: past that, an extension of up to 3 units stays whole, a longer one is cut to
// what a base under 100 units leaves of 103 (else to 3), and the base fills the rest.
void finishXorrisoJolietName(JolietName& result, bool isFolder)
{
    constexpr qsizetype MaxWithExtension = MaxJolietNameUnits + 1;
    constexpr qsizetype ShortExtension = 3;
    constexpr qsizetype LongBase = 100;
    replacePairs(result);
    for (QChar& c : result.name) {
        if (isReplacedByXorriso(c.unicode())) {
            c = QLatin1Char('_');
            ++result.replaced;
        }
    }
    const QString& name = result.name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (isFolder || dot < 0 || dot == name.size() - 1) {
        cutTo(result, MaxJolietNameUnits);
        return;
    }
    if (name.size() <= MaxWithExtension)
        return;
    const qsizetype base = dot;
    const qsizetype extension = name.size() - dot - 1;
    const qsizetype keptExtension = extension <= ShortExtension ? extension
                                    : base < LongBase           ? MaxJolietNameUnits - base
                                                                : ShortExtension;
    result.name = name.first(MaxJolietNameUnits - keptExtension) + QLatin1Char('.') +
                  name.sliced(dot + 1, keptExtension);
    result.cut = true;
}

void finishXorrisoJolietLabel(JolietName& result)
{
    // Only a character past U+FFFF changes; '*', ':' and controls stay.
    replacePairs(result);
    cutTo(result, MaxJolietLabelUnits);
}
