/*
 * Collects the fields of one directory record from its system use entries. parseArea() cuts an
 * area into entries by their length byte, and parseEntry() sorts them by signature. Names and link
 * targets build up across entries and areas, while a mode or child block keeps the last value
 * read. Call reset() for each record, parse its own area, then alternate takeContinuation() and
 * parseArea() until no continuation is left.
 */
#include "iso/RockRidgeFields.h"

#include "iso/BothEndian.h"
#include "iso/ReadFailure.h"

namespace {

constexpr int MaxNameLength = 4096;
constexpr qsizetype EntryHeader = 4; // signature, length, version

enum NameFlag : quint8
{
    NameContinues = 0x01,
    NameCurrent = 0x02,
    NameParent = 0x04
};

// Reads two bytes unchecked, so callers make sure first that the entry has them.
bool hasSignature(QByteArrayView entry, const char (&signature)[3])
{
    return entry[0] == signature[0] && entry[1] == signature[1];
}

} // namespace

void RockRidgeFields::reset()
{
    m_name.resize(0);
    m_target.clear();
    m_mode = m_childBlock = 0;
    m_hasName = m_nameContinues = m_hasMode = m_hasChildLink = m_relocated = false;
    m_hasContinuation = false;
}

bool RockRidgeFields::parseArea(QByteArrayView area, QString* error)
{
    for (qsizetype at = 0; area.size() - at >= EntryHeader;) {
        const qsizetype length = quint8(area[at + 2]);
        if (length == 0 && area[at] == '\0')
            break; // padding
        // A length of 0 that is not padding must fail here, or the loop would never advance.
        if (length < EntryHeader || length > area.size() - at)
            return failWith(error, tr("a system use entry runs past its area"));
        const QByteArrayView entry = area.sliced(at, length);
        if (hasSignature(entry, "ST"))
            break; // the rest of the area is not entries
        if (!parseEntry(entry, error))
            return false;
        at += length;
    }
    return true;
}

// A known entry too short for the bytes read from it is passed over like an unknown one, without
// an error.
bool RockRidgeFields::parseEntry(QByteArrayView entry, QString* error)
{
    const qsizetype length = entry.size();
    if (hasSignature(entry, "NM") && length >= 5)
        return parseName(entry, error);
    if (hasSignature(entry, "SL") && length >= 5)
        return m_target.appendEntry(entry, error);
    if (hasSignature(entry, "CE") && length >= 28)
        return parseContinuation(entry, error);
    if (hasSignature(entry, "PX") && length >= 36) {
        m_mode = BothEndian::le32(entry.sliced(4));
        m_hasMode = true;
    } else if (hasSignature(entry, "CL") && length >= 12) {
        m_childBlock = BothEndian::le32(entry.sliced(4));
        m_hasChildLink = true;
    } else if (hasSignature(entry, "RE")) {
        m_relocated = true;
    }
    return true;
}

bool RockRidgeFields::parseName(QByteArrayView entry, QString* error)
{
    // Another name entry is accepted only after one flagged to continue: "ab" with the flag, then
    // "cd", gives "abcd".
    if (m_hasName && !m_nameContinues)
        return failWith(error, tr("a record has two names"));
    const quint8 flags = quint8(entry[4]);
    if (flags & (NameCurrent | NameParent))
        m_name = flags & NameCurrent ? QByteArrayLiteral(".") : QByteArrayLiteral("..");
    else
        m_name.append(entry.sliced(5));
    if (m_name.size() > MaxNameLength)
        return failWith(error, tr("a name is longer than %1 bytes").arg(MaxNameLength));
    m_hasName = true;
    m_nameContinues = flags & NameContinues;
    return true;
}

// The three fields start at 4, 12 and 20 and take eight bytes each, hence the minimum of 28 in
// parseEntry(). A later entry in the same area replaces this one.
bool RockRidgeFields::parseContinuation(QByteArrayView entry, QString* error)
{
    Continuation next;
    if (!BothEndian::read32(entry.sliced(4), &next.block) ||
        !BothEndian::read32(entry.sliced(12), &next.offset) ||
        !BothEndian::read32(entry.sliced(20), &next.length))
        return failWith(error, tr("a continuation entry disagrees with itself"));
    // Followed once this area is done: one continuation per area.
    m_continuation = next;
    m_hasContinuation = true;
    return true;
}

bool RockRidgeFields::takeContinuation(Continuation* next)
{
    if (!m_hasContinuation)
        return false;
    *next = m_continuation;
    // Cleared so that an area naming no continuation ends the caller's loop.
    m_hasContinuation = false;
    return true;
}

bool RockRidgeFields::findSharingProtocol(QByteArrayView systemUse, int* skip)
{
    // The size is tested first, as the bytes up to index 6 are read after it.
    if (systemUse.size() < 7 || !hasSignature(systemUse, "SP") || quint8(systemUse[2]) < 7 ||
        quint8(systemUse[4]) != 0xBE || quint8(systemUse[5]) != 0xEF)
        return false;
    *skip = quint8(systemUse[6]);
    return true;
}
