#pragma once

#include "iso/LinkTarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// What the Rock Ridge entries of one directory record say: its real name (NM), POSIX mode (PX),
// link target (SL), the moves of deep folders (CL, RE) and where its entries go on (CE).
//
// The entries of a record may be spread over its own system use area and continuation areas:
// parseArea() reads one area at a time, in order, and says where the next one lies. Every
// length is checked against its area; entries it does not need (times, device numbers) are
// skipped by their length.
class RockRidgeFields
{
    // What is wrong with an entry is the reader's reason, in the user's language.
    Q_DECLARE_TR_FUNCTIONS(IsoImageReader)

public:
    // Where the entries go on, as a CE entry gives it.
    struct Continuation
    {
        quint32 block = 0;
        quint32 offset = 0; // in bytes from the start of the block
        quint32 length = 0;
    };

    // Forgets the previous record's fields; the buffers are kept for the next one.
    void reset();
    // Reads the entries of one area, up to its end, an ST entry or padding; false, with the
    // reason, when the area cannot be read.
    bool parseArea(QByteArrayView area, QString* error);
    // Whether the last area read named a continuation, which is then given and forgotten.
    bool takeContinuation(Continuation* next);

    bool hasName() const { return m_hasName; }
    const QByteArray& name() const { return m_name; }
    bool hasMode() const { return m_hasMode; }
    quint32 mode() const { return m_mode; }
    const QByteArray& linkTarget() const { return m_target.text(); }
    // A folder moved away for depth is recorded in its parent as an entry linking to it.
    bool hasChildLink() const { return m_hasChildLink; }
    quint32 childBlock() const { return m_childBlock; }
    // The moved folder's own record, at its new place.
    bool isRelocated() const { return m_relocated; }

    // Whether the system use area of the root's "." record starts with the SP entry that
    // announces the extensions; skip then gets how many bytes every other area starts with.
    static bool findSharingProtocol(QByteArrayView systemUse, int* skip);

private:
    bool parseEntry(QByteArrayView entry, QString* error);
    bool parseName(QByteArrayView entry, QString* error);
    bool parseContinuation(QByteArrayView entry, QString* error);

    QByteArray m_name;
    LinkTarget m_target;
    Continuation m_continuation;
    quint32 m_mode = 0;
    quint32 m_childBlock = 0;
    bool m_hasName = false;
    bool m_nameContinues = false;
    bool m_hasMode = false;
    bool m_hasChildLink = false;
    bool m_relocated = false;
    bool m_hasContinuation = false;
};
