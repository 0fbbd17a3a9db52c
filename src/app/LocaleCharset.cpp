/*
 * Finds which item of the charset list fits the user's locale. The codeset comes from the process
 * locale or, when that locale is not installed, from the name in the environment; it is then
 * matched against the list by a reduced key. The list's own spelling is what callers get back, so
 * the blanks at the end of some items survive. A codeset the list lacks ends on the first item,
 * whereas a name looked up directly gives no item.
 */
#include "app/LocaleCharset.h"

#include "app/ProcessLocale.h"

#include <QtGlobal>

#include <clocale>
#include <langinfo.h>

namespace {

// Keeps letters and digits only, in lower case: "ISO-8859-15" and "iso8859-15 " both become
// "iso885915".
QString comparable(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

// The name the character classes are taken from, as the C library chooses it.
QByteArray characterLocaleName()
{
    // The first variable that is not empty wins; one set to an empty text counts as unset, so the
    // next is tried.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// Whether the C library has the locale of that name, without entering it.
bool isInstalledLocale(const QByteArray& name)
{
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.constData(), locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return false;
    ::freelocale(locale);
    return true;
}

} // namespace

QByteArray localeCodeset()
{
    // Read before Qt switched the character type to UTF-8: the user's names are in this one.
    const QByteArray userCodeset = ProcessLocale::userCodeset();
    // The library's text is copied, since a later call may overwrite its buffer.
    const QByteArray libraryCodeset =
        userCodeset.isEmpty() ? QByteArray(::nl_langinfo(CODESET)) : userCodeset;
    const QByteArray name = characterLocaleName();
    // An empty name is not tried, because newlocale() would then consult the environment itself.
    // The false passed instead changes nothing, as an empty name asks for no codeset.
    return effectiveCodeset(libraryCodeset, name, !name.isEmpty() && isInstalledLocale(name));
}

QByteArray codesetOfLocaleName(const QByteArray& localeName)
{
    const qsizetype dot = localeName.indexOf('.');
    if (dot < 0)
        return {};
    // Any modifier is still attached here: "de_DE.UTF-8@euro" leaves "UTF-8@euro", cut to "UTF-8"
    // below.
    const QByteArray codeset = localeName.mid(dot + 1);
    const qsizetype modifier = codeset.indexOf('@');
    return modifier < 0 ? codeset : codeset.left(modifier);
}

QByteArray effectiveCodeset(const QByteArray& libraryCodeset, const QByteArray& localeName,
                            bool localeInstalled)
{
    // The codeset of the C locale, which the library falls back to for a missing locale.
    static const QByteArray FallbackCodeset("ANSI_X3.4-1968");
    const QByteArray asked = codesetOfLocaleName(localeName);
    // With "fr_FR.ISO-8859-15" not installed and the library in ASCII, the answer is
    // "ISO-8859-15"; were it installed, the library's codeset would stand.
    if (libraryCodeset == FallbackCodeset && !localeInstalled && !asked.isEmpty())
        return asked;
    return libraryCodeset;
}

int charsetItemForCodeset(const QStringList& items, const QByteArray& codeset)
{
    const QString wanted = comparable(QString::fromLatin1(codeset));
    if (wanted.isEmpty())
        return 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (comparable(items.at(i)) == wanted)
            return int(i);
    }
    // "ANSI_X3.4-1968" ends here with the offered items. The result equals that of a match on the
    // first item, so callers cannot tell them apart.
    return 0;
}

QStringList offeredCharsetItems()
{
    // The same items as the window's list (MainWindow.ui), which a test compares.
    return {
        QStringLiteral("iso8859-1"),   QStringLiteral("iso8859-2"),   QStringLiteral("iso8859-3"),
        QStringLiteral("iso8859-4"),   QStringLiteral("iso8859-5"),   QStringLiteral("iso8859-6"),
        QStringLiteral("iso8859-7"),   QStringLiteral("iso8859-8"),   QStringLiteral("iso8859-9 "),
        QStringLiteral("iso8859-10"),  QStringLiteral("iso8859-11"),  QStringLiteral("iso8859-13 "),
        QStringLiteral("iso8859-14 "), QStringLiteral("iso8859-15 "), QStringLiteral("iso8859-16 "),
        QStringLiteral("iso-2022-JP"), QStringLiteral("ARMSCII-8"),   QStringLiteral("TIS-620"),
        QStringLiteral("MuleLao-1"),   QStringLiteral("VISCII"),      QStringLiteral("KOI8-T"),
        QStringLiteral("KOI8-R "),     QStringLiteral("KOI8-U"),      QStringLiteral("EUC-JP"),
        QStringLiteral("EUC-CN"),      QStringLiteral("EUC-KR"),      QStringLiteral("CP437"),
        QStringLiteral("CP737"),       QStringLiteral("CP775"),       QStringLiteral("CP850"),
        QStringLiteral("CP852"),       QStringLiteral("CP855"),       QStringLiteral("CP857"),
        QStringLiteral("CP860"),       QStringLiteral("CP861"),       QStringLiteral("CP862"),
        QStringLiteral("CP863"),       QStringLiteral("CP865"),       QStringLiteral("CP866"),
        QStringLiteral("CP869"),       QStringLiteral("CP874"),       QStringLiteral("CP932"),
        QStringLiteral("CP936"),       QStringLiteral("CP949"),       QStringLiteral("CP950"),
        QStringLiteral("CP1250"),      QStringLiteral("CP1251"),      QStringLiteral("CP1252"),
        QStringLiteral("CP1253"),      QStringLiteral("CP1254"),      QStringLiteral("CP1255"),
        QStringLiteral("CP1256"),      QStringLiteral("CP1257"),      QStringLiteral("CP1258"),
        QStringLiteral("UTF-8"),
    };
}

std::optional<QString> offeredCharsetItem(const QString& name)
{
    const QString wanted = comparable(name);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QString& item : offeredCharsetItems()) {
        // "koi8r" gives "KOI8-R ", blank included.
        if (comparable(item) == wanted)
            return item;
    }
    return std::nullopt;
}

QString localeCharsetItem()
{
    const QStringList items = offeredCharsetItems();
    // The index is valid even without a match, since the list is never empty.
    return items.at(charsetItemForCodeset(items, localeCodeset()));
}
