#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

// A symbolic link's target as Rock Ridge records it: SL entries holding components, which may
// be spread over a directory record and its continuation areas.
//
// The components are joined as the Linux kernel joins them, so that the target read here is
// the one a mounted image shows: a root component writes '/' with no separator after it, so
// that "d//f", recorded as "d", root, "f", reads back as "d//f"; a component flagged to continue
// is joined to the next without '/', even in the next entry; an entry flagged to continue ends
// with '/' unless its last component continues.
class LinkTarget
{
    // What is wrong with a target is the reader's reason, in the user's language.
    Q_DECLARE_TR_FUNCTIONS(IsoImageReader)

public:
    static constexpr int MaxLength = 16384;

    void clear() { m_text.resize(0); }
    // Appends what one SL entry (signature, length, version, flags, components) adds; false,
    // with the reason, when the entry cannot be read.
    bool appendEntry(QByteArrayView entry, QString* error);
    const QByteArray& text() const { return m_text; }

private:
    QByteArray m_text;
};
