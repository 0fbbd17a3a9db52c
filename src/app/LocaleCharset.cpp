/*
 * Finds the list item for the locale's codeset by comparing only lower-cased letters and digits.
 */
#include "app/LocaleCharset.h"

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
    // Copied, as a later nl_langinfo() call may overwrite the C library's text.
    return QByteArray(::nl_langinfo(CODESET));
}

int charsetItemForCodeset(const QStringList& items, const QByteArray& codeset)
{
    const QString wanted = comparable(QString::fromLatin1(codeset));
    // An empty key would otherwise match an item made of punctuation alone.
    if (wanted.isEmpty())
        return 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (comparable(items.at(i)) == wanted)
            return int(i);
    }
    return 0;
}
