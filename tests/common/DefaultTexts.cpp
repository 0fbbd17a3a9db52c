// Linked into every test: each application object starts with the texts the program shows
// where no catalogue matches the user's languages, as written, with English plural forms and
// numbers. Tests of a language install its catalogue over them.

#include "app/Translations.h"

#include <QCoreApplication>
#include <QObject>

namespace {

class DefaultTexts : public QObject
{
public:
    explicit DefaultTexts(QObject* application) : QObject(application) {}

private:
    Translations m_translations{std::nullopt};
};

void installDefaultTexts()
{
    new DefaultTexts(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDefaultTexts)
