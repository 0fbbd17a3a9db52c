#pragma once

#include <QLocale>
#include <QStringList>

#include <memory>
#include <optional>

class QTranslator;

// The program's texts are written in French for the window and in English for the messages;
// each catalogue (French, English) puts all of them in its language.

// The language to show the texts in: the first of the interface languages (the most wanted
// first) that has a catalogue, as a locale for the numbers; none when no catalogue matches.
std::optional<QLocale> catalogueLanguage(const QStringList& uiLanguages);

// The same for the user's settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). Under the C or POSIX
// locale the texts stay as written, whatever LANGUAGE says, as gettext does.
std::optional<QLocale> userTextLanguage();

// While it lives: the program's texts in a language, Qt's own in the same language, and that
// language's locale as the default one, which writes the numbers and sizes. Without a
// language, the texts stay as written, with English plural forms and numbers; Qt's own then
// follow the user's locale.
class Translations
{
public:
    explicit Translations(const std::optional<QLocale>& language);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

private:
    std::unique_ptr<QTranslator> m_texts;
    std::unique_ptr<QTranslator> m_qtTexts;
    QLocale m_previousDefault;
};
