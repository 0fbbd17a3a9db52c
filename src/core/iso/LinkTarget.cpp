/*
 * Turns the component records of symbolic link entries into one path text, which grows in m_text
 * from call to call. Each component adds its text first; whether a '/' follows is then decided
 * from its own flags and the entry's. Entries must therefore come in recorded order, with clear()
 * before a new link. A call that fails may leave part of its entry in the text.
 */
#include "iso/LinkTarget.h"

#include "iso/ReadFailure.h"

namespace {

enum EntryFlag : quint8
{
    EntryContinues = 0x01
};
enum ComponentFlag : quint8
{
    ComponentContinues = 0x01,
    ComponentCurrent = 0x02,
    ComponentParent = 0x04,
    ComponentRoot = 0x08
};

constexpr qsizetype EntryHeader = 5;
constexpr qsizetype ComponentHeader = 2;

} // namespace

bool LinkTarget::appendEntry(QByteArrayView entry, QString* error)
{
    if (entry.size() < EntryHeader)
        return failWith(error, LinkTarget::tr("a link target's entry is shorter than its header"));
    const bool entryContinues = quint8(entry[4]) & EntryContinues;
    // A lone byte after the last component is padding, as Linux reads it.
    for (qsizetype at = EntryHeader; entry.size() - at >= ComponentHeader;) {
        const quint8 flags = quint8(entry[at]);
        const qsizetype length = quint8(entry[at + 1]);
        if (length > entry.size() - at - ComponentHeader)
            return failWith(error, LinkTarget::tr("a link target's part runs past its entry"));
        bool root = false;
        switch (flags & ~ComponentContinues) {
        case 0:
            m_text.append(entry.sliced(at + ComponentHeader, length));
            break;
        case ComponentCurrent:
            m_text.append('.');
            break;
        case ComponentParent:
            m_text.append("..");
            break;
        case ComponentRoot:
            m_text.append('/');
            root = true;
            break;
        default:
            break; // flags Linux does not know add nothing but the separator
        }
        at += ComponentHeader + length;
        const bool last = entry.size() - at < ComponentHeader;
        // The last component gets a '/' only when the entry goes on: "usr" and "lib" give
        // "usr/lib" in a final entry, "usr/lib/" in a continued one.
        if (!root && !(flags & ComponentContinues) && (!last || entryContinues))
            m_text.append('/');
        if (m_text.size() > MaxLength)
            return failWith(error,
                            LinkTarget::tr("a link target is longer than %1 bytes").arg(MaxLength));
    }
    return true;
}
