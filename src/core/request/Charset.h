#pragma once

#include "support/IconvConverter.h"

#include <QByteArray>
#include <QString>

// The charset in which the local file names are read, as the builder's -jcharset names it.
// Made once from the list item the user chose, then passed on as it is to everything that reads
// or writes in it; a plain value, usable on any thread.
class Charset
{
public:
    Charset() = default;
    explicit Charset(const QString& name);
    // A list item may end in blanks; they are not part of the name.
    static Charset fromItem(const QString& item);

    // For the texts shown to the user.
    const QString& name() const { return m_name; }
    // The name as the builder's -jcharset takes it.
    QByteArray encodedName() const { return m_name.toUtf8(); }
    // Names in UTF-8 are taken as they are; any other charset is converted to reach Joliet.
    // The one place that decides it.
    bool isUtf8() const { return m_isUtf8; }

    // Converters between this charset and another one that iconv names ("UTF-16BE"); not
    // valid when the system does not know this charset.
    IconvConverter converterTo(const char* other) const;
    IconvConverter converterFrom(const char* other) const;

    friend bool operator==(const Charset&, const Charset&) = default;

private:
    QString m_name;
    bool m_isUtf8 = false;
};
