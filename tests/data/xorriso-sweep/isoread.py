"""An independent reader of ISO 9660 images: the primary tree with its SUSP / Rock Ridge entries
(following CE areas, joining multi-extent files) and the Joliet tree.

Written from ECMA-119, SUSP 1.12 and RRIP 1.12 alone, for the sweeps in tests/data; it shares
nothing with the program's own reader, so that the two can judge each other. It raises Broken
for anything that runs past its area, points outside the image or loops.

    image = Image('out.iso')
    for entry in image.tree('rr'):      # or 'joliet', or 'iso' (plain ECMA-119 names)
        print(entry.path, entry.kind, entry.size, entry.target)
    image.read(entry, offset, count)    # bytes of a file, across its extents
"""
import os
import struct

SECTOR = 2048


class Broken(Exception):
    pass


def u16(b, o):
    return struct.unpack_from('<H', b, o)[0]


def u32(b, o):
    return struct.unpack_from('<I', b, o)[0]


def both32(b, o):
    """A both-endian 32-bit field; Broken when its halves disagree."""
    little, big = struct.unpack_from('<I', b, o)[0], struct.unpack_from('>I', b, o + 4)[0]
    if little != big:
        raise Broken('both-endian field at %d: %d != %d' % (o, little, big))
    return little


def record_date(b):
    """A 7-byte directory record date as 'YYYY-MM-DD hh:mm:ss+OFF' (OFF in 15-minute units)."""
    year, month, day, hour, minute, second, offset = struct.unpack('<BBBBBBb', bytes(b[:7]))
    return '%04d-%02d-%02d %02d:%02d:%02d%+d' % (1900 + year, month, day, hour, minute, second, offset)


def long_date(b):
    """A 17-byte volume descriptor date as 'YYYYMMDDhhmmsscc+OFF'."""
    return bytes(b[:16]).decode('ascii', 'replace') + '%+d' % struct.unpack('<b', bytes(b[16:17]))[0]


class Entry:
    """One directory entry of a tree; a multi-extent file has several extents."""

    def __init__(self):
        self.path = None  # bytes ('rr', 'iso') or str ('joliet'), '/'-joined, no leading '/'
        self.name = None
        self.iso_name = b''  # the ECMA-119 identifier (with ';1' for files)
        self.is_dir = False
        self.flags = 0
        self.extents = []  # [(lba, bytes)]
        self.date = ''
        self.rr = False  # has Rock Ridge entries
        self.mode = None  # PX
        self.nlink = None
        self.uid = None
        self.gid = None
        self.ino = None
        self.times = {}  # TF: 'create', 'modify', 'access', 'attributes', ...
        self.device = None  # PN: (high, low)
        self.sl = None  # [(flags, bytes)] component records of all SL entries, in order
        self.relocated = False  # RE
        self.child_lba = None  # CL
        self.susp = []  # signatures seen, in order

    @property
    def size(self):
        return sum(length for _, length in self.extents)

    @property
    def kind(self):
        if self.mode is None:
            return 'dir' if self.is_dir else 'file'
        fmt = self.mode & 0o170000
        return {0o040000: 'dir', 0o100000: 'file', 0o120000: 'link', 0o010000: 'fifo',
                0o140000: 'socket', 0o020000: 'char', 0o060000: 'block'}.get(fmt, 'mode%o' % fmt)

    @property
    def target(self):
        return None if self.sl is None else join_components(self.sl)


TIME_NAMES = ['create', 'modify', 'access', 'attributes', 'backup', 'expire', 'effective']


def sl_components(payloads):
    """Component records of the SL entries of one file, as [(flags, bytes)]."""
    out = []
    for p in payloads:
        i = 1
        while i < len(p):
            if i + 2 > len(p) or i + 2 + p[i + 1] > len(p):
                raise Broken('SL component record runs past its entry')
            out.append((p[i], bytes(p[i + 2:i + 2 + p[i + 1]])))
            i += 2 + p[i + 1]
    return out


def join_components(components):
    """The link target the component records spell, read as the Linux kernel reads them:
    CURRENT (2) is '.', PARENT (4) '..', ROOT (8) '/', and a '/' follows every record but the
    last, a ROOT one and one with CONTINUE (1), whose text goes on in the next record."""
    out = b''
    for i, (flags, text) in enumerate(components):
        if flags & 8:
            out += b'/'
            continue
        out += b'.' if flags & 2 else b'..' if flags & 4 else text
        if i + 1 < len(components) and not flags & 1:
            out += b'/'
    return out


def describe_components(components):
    """A readable list of the component records: [root] [.] [..] [name] [name+] (continued)."""
    parts = []
    for flags, text in components:
        kind = 'root' if flags & 8 else '.' if flags & 2 else '..' if flags & 4 else None
        shown = kind if kind else escape(text)
        parts.append('[%s%s%s]' % (shown, '+' if flags & 1 else '', '' if kind is None or not text else ':' + escape(text)))
    return ''.join(parts)


def escape(data):
    """Bytes or str as readable text: runs of 4 or more of one character as {c*N}, undecodable
    bytes as \\xNN, control characters as \\xNN (C0, DEL) or \\uNNNN (C1), '{', '}' and '\\'
    as \\xNN."""
    if isinstance(data, bytes):
        text = data.decode('utf-8', 'surrogateescape')
    else:
        text = data
    out, i = [], 0
    while i < len(text):
        j = i
        while j < len(text) and text[j] == text[i]:
            j += 1
        c = text[i]
        if 0xdc80 <= ord(c) <= 0xdcff:
            shown = '\\x%02x' % (ord(c) - 0xdc00)
        elif ord(c) < 32 or 127 <= ord(c) < 160 or c in '{}\\':
            shown = '\\x%02x' % ord(c) if ord(c) < 128 else '\\u%04x' % ord(c)
        elif 0xd800 <= ord(c) <= 0xdfff:
            shown = '\\u%04x' % ord(c)
        else:
            shown = c
        out.append('{%s*%d}' % (shown, j - i) if j - i >= 4 else shown * (j - i))
        i = j
    return ''.join(out)


class Image:
    def __init__(self, path):
        self.path = path
        self.file = open(path, 'rb')
        self.file_size = os.fstat(self.file.fileno()).st_size
        self.pvd = None
        self.joliet = None  # the supplementary volume descriptor with a Joliet escape
        self.joliet_level = None
        self.descriptors = []
        sector = 16
        while True:
            vd = self.sector(sector)
            if vd[1:6] != b'CD001':
                raise Broken('volume descriptor %d lacks CD001' % sector)
            self.descriptors.append(vd[0])
            if vd[0] == 1 and self.pvd is None:
                self.pvd = vd
            elif vd[0] == 2 and vd[88:91] in (b'%/@', b'%/C', b'%/E'):
                self.joliet = vd
                self.joliet_level = {b'%/@': 1, b'%/C': 2, b'%/E': 3}[vd[88:91]]
            elif vd[0] == 255:
                break
            sector += 1
            if sector > 100:
                raise Broken('no volume descriptor set terminator')
        if self.pvd is None:
            raise Broken('no primary volume descriptor')
        self.volume_blocks = both32(self.pvd, 80)
        self.susp_skip = 0

    def close(self):
        self.file.close()

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.close()

    def sector(self, lba, count=1):
        return self.bytes_at(lba * SECTOR, count * SECTOR)

    def bytes_at(self, offset, count):
        if offset + count > self.file_size:
            raise Broken('read of %d bytes at %d past the image end (%d)' % (count, offset, self.file_size))
        self.file.seek(offset)
        return self.file.read(count)

    # --- volume descriptor fields ----------------------------------------------------------

    def volume_id(self):
        return self.pvd[40:72]

    def joliet_volume_id(self):
        return None if self.joliet is None else self.joliet[40:72].decode('utf-16-be', 'surrogatepass')

    def volume_dates(self):
        return {name: long_date(self.pvd[o:o + 17]) for name, o in
                (('create', 813), ('modify', 830), ('expire', 847), ('effective', 864))}

    # --- trees -------------------------------------------------------------------------------

    def tree(self, kind):
        """Every entry under the root, depth first, as Entry objects ('rr', 'joliet', 'iso')."""
        vd = self.joliet if kind == 'joliet' else self.pvd
        if vd is None:
            return []
        root = vd[156:190]
        lba, size = both32(root, 2), both32(root, 10)
        if kind == 'rr':
            first = self.records(lba, size, first_only=True)
            if first:
                for sig, payload in self.susp(first[0][1][33 + 1:] if len(first[0][1]) > 34 else b''):
                    if sig == b'SP':
                        self.susp_skip = payload[2]
        out = []
        self.walk(kind, lba, size, b'' if kind != 'joliet' else '', out, set(), 0)
        return out

    def records(self, lba, size, first_only=False):
        """[(offset, record bytes)] of one directory extent, sector padding skipped."""
        data = self.bytes_at(lba * SECTOR, size)
        out, pos = [], 0
        while pos < len(data):
            length = data[pos]
            if length == 0:
                pos = (pos // SECTOR + 1) * SECTOR
                continue
            if length < 34 or pos + length > len(data) or (pos % SECTOR) + length > SECTOR:
                raise Broken('directory record of %d bytes at %d of extent %d' % (length, pos, lba))
            out.append((pos, data[pos:pos + length]))
            if first_only:
                break
            pos += length
        return out

    def susp(self, area, depth=0):
        """(signature, payload) of each SUSP entry of a system use area, CE areas followed."""
        pos, ce = 0, None
        while pos + 4 <= len(area):
            sig, length = bytes(area[pos:pos + 2]), area[pos + 2]
            if sig == b'\0\0' or area[pos] == 0:
                break
            if length < 4 or pos + length > len(area):
                raise Broken('%r entry of %d bytes at %d in an area of %d' % (sig, length, pos, len(area)))
            payload = bytes(area[pos + 4:pos + length])
            if sig == b'CE':
                ce = (both32(payload, 0), both32(payload, 8), both32(payload, 16))
            elif sig == b'ST':
                break
            else:
                yield sig, payload
            pos += length
        if ce:
            if depth > 32:
                raise Broken('more than 32 continuation areas')
            if ce[1] + ce[2] > SECTOR * 64:
                raise Broken('continuation area of %d bytes at offset %d' % (ce[2], ce[1]))
            yield from self.susp(self.bytes_at(ce[0] * SECTOR + ce[1], ce[2]), depth + 1)

    def walk(self, kind, lba, size, prefix, out, seen, depth):
        if lba in seen:
            raise Broken('directory extent %d reached twice' % lba)
        if depth > 1000:
            raise Broken('more than 1000 levels')
        seen.add(lba)
        pending = None
        for _, rec in self.records(lba, size):
            entry = self.entry(kind, rec)
            if entry is None:
                continue
            more = bool(entry.flags & 0x80)  # not the file's last extent
            if pending is not None:
                if pending.iso_name != entry.iso_name:
                    raise Broken('multi-extent file %r followed by %r' % (pending.iso_name, entry.iso_name))
                pending.extents += entry.extents
                entry = pending
            if more:
                pending = entry
                continue
            pending = None
            if entry.relocated:
                continue  # shown where its CL entry stands
            entry.path = entry.name if not prefix else prefix + (b'/' if kind != 'joliet' else '/') + entry.name
            out.append(entry)
            if entry.is_dir or entry.child_lba is not None:
                child_lba, child_size = entry.extents[0] if entry.extents else (0, 0)
                if entry.child_lba is not None:
                    child_lba = entry.child_lba
                    first = self.records(child_lba, SECTOR, first_only=True)
                    child_size = both32(first[0][1], 10)
                self.walk(kind, child_lba, child_size, entry.path, out, seen, depth + 1)
        if pending is not None:
            raise Broken('multi-extent file %r without its last record' % pending.iso_name)

    def entry(self, kind, rec):
        nlen = rec[32]
        ident = bytes(rec[33:33 + nlen])
        if ident in (b'\0', b'\1'):
            return None
        e = Entry()
        e.flags = rec[25]
        e.is_dir = bool(e.flags & 2)
        e.iso_name = ident
        e.date = record_date(rec[18:25])
        e.extents = [(both32(rec, 2), both32(rec, 10))]
        if kind == 'joliet':
            e.name = ident.decode('utf-16-be', 'surrogatepass')
            if not e.is_dir and ';' in e.name:
                e.name = e.name[:e.name.rindex(';')]
            return e
        e.name = ident
        if kind == 'iso':
            return e
        area = rec[33 + nlen + (1 - nlen % 2):][self.susp_skip:]
        nm, nm_done, sl = b'', False, []
        for sig, p in self.susp(area):
            e.susp.append(sig.decode('latin-1'))
            if sig == b'NM':
                if nm_done:
                    raise Broken('NM after an NM without CONTINUE')
                nm += p[1:]
                nm_done = not p[0] & 1
            elif sig == b'PX':
                e.rr = True
                e.mode, e.nlink, e.uid, e.gid = (both32(p, 0), both32(p, 8), both32(p, 16), both32(p, 24))
                e.ino = both32(p, 32) if len(p) >= 40 else None
            elif sig == b'SL':
                sl.append(p)
            elif sig == b'TF':
                flags, size, i = p[0], 17 if p[0] & 0x80 else 7, 1
                for bit, name in enumerate(TIME_NAMES):
                    if flags & (1 << bit):
                        if i + size > len(p):
                            raise Broken('TF entry too short')
                        e.times[name] = long_date(p[i:i + 17]) if size == 17 else record_date(p[i:i + 7])
                        i += size
            elif sig == b'PN':
                e.device = (both32(p, 0), both32(p, 8))
            elif sig == b'CL':
                e.child_lba = both32(p, 0)
            elif sig == b'RE':
                e.relocated = True
        if nm:
            e.name = nm
        elif e.susp:
            e.name = ident  # no NM: the ECMA-119 name
        if sl:
            e.sl = sl_components(sl)
        return e

    def read(self, entry, offset, count):
        """count bytes of a file from offset, across its extents (short at the file's end)."""
        out, pos = b'', 0
        for lba, length in entry.extents:
            if offset < pos + length and offset + count > pos:
                start = max(offset, pos) - pos
                stop = min(offset + count, pos + length) - pos
                out += self.bytes_at(lba * SECTOR + start, stop - start)
            pos += length
        return out
