/*
 * Builds the windows' fixed font and icon anew on each call; the font families are listed in order
 * of preference, so a later one serves when an earlier one is not installed.
 */
#include "app/WindowLook.h"

#include <QStringList>

namespace {

constexpr int WindowFontPixels = 11;

} // namespace

QFont WindowLook::font()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(WindowFontPixels);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

QIcon WindowLook::icon()
{
    return QIcon(QStringLiteral(":/icons/tavrenix.png"));
}
