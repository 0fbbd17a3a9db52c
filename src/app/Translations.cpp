#include "app/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

QString cataloguePath(QLocale::Language language)
{
    return QStringLiteral(":/i18n/tavrenix_%1.qm").arg(QLocale::languageToCode(language));
}

// Keeps every text as written but gives the English messages their plural forms, which a
// source text cannot hold: "%n files" reads "1 file" only through the English catalogue.
class EnglishPluralForms : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        return n < 0 ? QString() : QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

const QLocale MessageLocale(QLocale::English, QLocale::UnitedStates);

} // namespace

std::optional<QLocale> catalogueLanguage(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        const QLocale locale(name);
        if (locale.language() != QLocale::C && QFile::exists(cataloguePath(locale.language())))
            return locale;
    }
    return std::nullopt;
}

std::optional<QLocale> userTextLanguage()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return std::nullopt;
    return catalogueLanguage(system.uiLanguages());
}

Translations::Translations(const std::optional<QLocale>& language)
    : m_texts(language ? std::make_unique<QTranslator>() : std::make_unique<EnglishPluralForms>()),
      m_qtTexts(std::make_unique<QTranslator>())
{
    const QLocale textLocale = language.value_or(MessageLocale);
    if (m_texts->load(cataloguePath(textLocale.language())))
        QCoreApplication::installTranslator(m_texts.get());
    if (m_qtTexts->load(language.value_or(QLocale::system()), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTexts.get());
    QLocale::setDefault(textLocale);
}

// The translators take themselves out of the application as they are deleted.
Translations::~Translations()
{
    QLocale::setDefault(m_previousDefault);
}
