#pragma once

#include <QByteArray>
#include <QString>

// The charset in which the local file names are read, as the builder's -jcharset names it.
// Made once from the list item the user chose; a plain value, usable on any thread.
class Charset
{
public:
    Charset() = default;
    explicit Charset(const QString& name);
    // A list item may end in blanks; they are not part of the name.
    static Charset fromItem(const QString& item);

    const QString& name() const { return m_name; }
    // The name as the builder and iconv take it.
    QByteArray encodedName() const { return m_name.toUtf8(); }
    // Names in UTF-8 are taken as they are; any other charset is converted to reach Joliet.
    bool isUtf8() const { return m_isUtf8; }

    friend bool operator==(const Charset&, const Charset&) = default;

private:
    QString m_name;
    bool m_isUtf8 = false;
};
