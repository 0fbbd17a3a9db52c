#pragma once

#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// One directory record of an ISO 9660 folder, its views pointing into the bytes it was parsed
// from.
struct DirectoryRecord
{
    // What is wrong with a record is the reader's reason, in the user's language.
    Q_DECLARE_TR_FUNCTIONS(IsoImageReader)

public:
    static constexpr int MinLength = 34; // the fixed part and a name of one byte

    enum Flag : quint8
    {
        DirectoryFlag = 0x02,
        MultiExtentFlag = 0x80
    };

    quint32 block = 0; // after any extended attribute blocks
    quint32 size = 0;
    quint8 flags = 0;
    QByteArrayView identifier;
    QByteArrayView systemUse;

    // Parses the record at the start of data, which holds what is left of its sector; false,
    // with what is wrong with it, when it does not hold together.
    bool parse(QByteArrayView data, QString* error);

    bool isDirectory() const { return flags & DirectoryFlag; }
    bool isMultiExtent() const { return flags & MultiExtentFlag; }
    bool isDotOrDotDot() const
    {
        return identifier.size() == 1 && (identifier[0] == '\0' || identifier[0] == '\1');
    }
};
