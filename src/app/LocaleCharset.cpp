#include "app/LocaleCharset.h"

#include "app/ProcessLocale.h"

#include <langinfo.h>

namespace {

QString comparable(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

} // namespace

QByteArray localeCodeset()
{
    // Read before Qt switched the character type to UTF-8: the user's names are in this one.
    const QByteArray userCodeset = ProcessLocale::userCodeset();
    return userCodeset.isEmpty() ? QByteArray(::nl_langinfo(CODESET)) : userCodeset;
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
    return 0;
}
