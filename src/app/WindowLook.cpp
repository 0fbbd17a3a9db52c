#include "WindowLook.h"

#include <QStringList>

namespace {

constexpr int WindowFontPixels = 11;

} // namespace

// Outside any namespace: the resource's initialiser is declared where this is called.
static void initIconResources()
{
    // Resources of a static library are only linked in when something refers to them.
    static const bool initialised = [] {
        Q_INIT_RESOURCE(tavrenix);
        return true;
    }();
    Q_UNUSED(initialised);
}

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
    initIconResources();
    return QIcon(QStringLiteral(":/icons/tavrenix.png"));
}
