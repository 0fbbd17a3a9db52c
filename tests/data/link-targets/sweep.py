#!/usr/bin/env python3
"""Sweeps genisoimage over symbolic links of many shapes and checks each image independently.

Each case is one folder holding one link; the builder runs with the program's options under a
5 s timeout, two builds at a time. Outcomes:
  ok      the image holds the link's target whole
  hang    the builder did not end within the timeout
  broken  an SL entry or component record runs past its area, or the target reads otherwise
  crash   the builder died of a signal
Each case is also judged by the rule (the same as linkTargetFits in FolderCheck.cpp).

  sweep.py run OUT.csv          all cases, one CSV line each
  sweep.py case ID              builds one case again and prints its target and outcome
"""
import csv
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
from multiprocessing import Pool

BUILDER = ['genisoimage', '-J', '-joliet-long', '-jcharset', 'UTF-8', '-l', '-r', '-V', 'T']
TIMEOUT = 5
SECTOR = 2048
SEED = 20261214
RANDOM_NEAR = 2000  # random cases whose continuation entry lands within 30 bytes of 255
RANDOM_ANY = 600


# --- the rule -----------------------------------------------------------------------------

def pieces(target):
    parts = target.split(b'/')
    if len(parts) > 1 and parts[-1] == b'':
        parts.pop()  # one trailing '/' adds nothing
    return parts


def bytes_of(piece):
    return 0 if piece in (b'.', b'..') else len(piece)


def continuation_bytes(name_bytes, target):
    """Bytes of the one SL entry the builder puts in the continuation area (5 when none)."""
    room = 110 - name_bytes if name_bytes <= 90 else 0
    used, in_record, continued = 5, room > 0, 5
    for piece in pieces(target):
        size = bytes_of(piece)
        if in_record:
            left = room - used
            if (left >= 2) if size == 0 else (left >= 6 and 2 + size <= left):
                used += 2 + size
                continue
            in_record = False
            if size > 0 and left >= 6:
                size = bytes_of(piece[left - 2:])
        continued += 2 * max(1, -(-size // 248)) + size
    return continued


def fits(name_bytes, target):
    return continuation_bytes(name_bytes, target) <= 255


# --- an independent reader of the image ---------------------------------------------------

class Broken(Exception):
    pass


def u32(b, o):
    return struct.unpack_from('<I', b, o)[0]


def susp_entries(img, area, depth=0):
    pos, ce = 0, None
    while pos + 4 <= len(area):
        sig, length = area[pos:pos + 2], area[pos + 2]
        if sig == b'\0\0':
            break
        if length < 4 or pos + length > len(area):
            raise Broken('%r entry of %d bytes at %d in an area of %d' % (sig, length, pos, len(area)))
        payload = area[pos + 4:pos + length]
        if sig == b'CE':
            ce = (u32(payload, 0), u32(payload, 8), u32(payload, 16))
        elif sig == b'ST':
            break
        else:
            yield sig, payload
        pos += length
    if ce and depth < 8:
        img.seek(ce[0] * SECTOR + ce[1])
        yield from susp_entries(img, img.read(ce[2]), depth + 1)


def sl_pieces(payloads):
    """[(kind, bytes)]: kind '' (a name), 'root', '.' or '..'; continued pieces joined."""
    out, continued = [], False
    for p in payloads:
        i = 1
        while i < len(p):
            if i + 2 > len(p) or i + 2 + p[i + 1] > len(p):
                raise Broken('component record past its SL entry')
            flags, text = p[i], bytes(p[i + 2:i + 2 + p[i + 1]])
            kind = 'root' if flags & 8 else '.' if flags & 2 else '..' if flags & 4 else ''
            if continued and out and out[-1][0] == '' and kind in ('', '.', '..'):
                out[-1] = ('', out[-1][1] + (text if kind == '' else kind.encode()))
            else:
                out.append((kind, text))
            continued = bool(flags & 1)
            i += 2 + p[i + 1]
    return out


def expected_pieces(target):
    return [('root', b'') if p == b'' else (p.decode(), b'') if p in (b'.', b'..') else ('', p)
            for p in pieces(target)]


def link_in_image(path, name):
    with open(path, 'rb') as img:
        img.seek(16 * SECTOR)
        pvd = img.read(SECTOR)
        img.seek(u32(pvd, 158) * SECTOR)
        data = img.read(u32(pvd, 166))
        pos = 0
        while pos < len(data):
            length = data[pos]
            if length == 0:
                pos = (pos // SECTOR + 1) * SECTOR
                continue
            rec = data[pos:pos + length]
            pos += length
            nlen = rec[32]
            area = rec[33 + nlen + (1 - nlen % 2):]
            nm, sl = b'', []
            for sig, payload in susp_entries(img, area):
                if sig == b'NM':
                    nm += bytes(payload[1:])
                elif sig == b'SL':
                    sl.append(payload)
            if nm == name:
                return sl_pieces(sl)
    raise Broken('link not found')


# --- the cases ----------------------------------------------------------------------------

NAME_CHARS = [c.encode() for c in 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.']
WIDE = [c.encode() for c in 'éß中ж']


def random_name(r):
    k = r.random()
    n = (r.randint(1, 40) if k < 0.55 else r.randint(40, 120) if k < 0.75
         else r.randint(85, 112) if k < 0.88 else r.randint(120, 255))
    out = b''
    while True:
        c = r.choice(WIDE) if r.random() < 0.1 else r.choice(NAME_CHARS)
        if len(out) + len(c) > n:
            break
        out += c
    return b'n' + out[1:] if out in (b'', b'.', b'..') or not out else out


def random_piece(r):
    k = r.random()
    length = (r.randint(1, 12) if k < 0.35 else r.randint(12, 60) if k < 0.65
              else r.randint(60, 250) if k < 0.85
              else r.choice([246, 247, 248, 249, 250, 253, 254, 255, 256, 496, 497]) if k < 0.93
              else r.randint(250, 900))
    k = r.random()
    if k < 0.75:
        return bytes(r.choice(b'abcdefghijklmnopqrstuvwxyz0123456789._-') for _ in range(length))
    if k < 0.9:
        s = b''
        while len(s) < length:
            s += r.choice(WIDE + [b'x'])
        return s[:length]
    return bytes(r.choice([x for x in range(1, 256) if x != 47]) for _ in range(length))


def random_target(r):
    k = r.random()
    goal = r.randint(1, 250) if k < 0.1 else r.randint(250, 700) if k < 0.8 else r.randint(700, 4000)
    parts = []
    if r.random() < 0.3:
        parts += [b''] * (2 if r.random() < 0.1 else 1)  # '/' or '//' first
    total = 0
    while total < goal:
        k = r.random()
        p = b'.' if k < 0.06 else b'..' if k < 0.14 else b'' if k < 0.18 else random_piece(r)
        parts.append(p)
        total += len(p) + 1
    if r.random() < 0.15:
        parts.append(b'')  # a trailing '/'
    return (b'/'.join(parts) or b'x')[:4095]


def largest_fitting(name_bytes):
    length = 1
    while fits(name_bytes, b'a' * (length + 1)):
        length += 1
    return length


def case(case_id):
    """(family, name, target) for a case id: 'single:L', 'name:N:L', 'near:I' or 'any:I'."""
    family, *args = case_id.split(':')
    if family == 'single':
        return family, b'link', b'a' * int(args[0])
    if family == 'name':
        return family, b'n' * int(args[0]), b'a' * int(args[1])
    r = random.Random('%s:%s:%s' % (SEED, family, args[0]))
    while True:
        name, target = random_name(r), random_target(r)
        if family == 'any' or abs(continuation_bytes(len(name), target) - 255) <= 30:
            return family, name, target


def case_ids():
    ids = ['single:%d' % length for length in range(1, 1001)]
    for n in range(1, 256):
        edge = largest_fitting(n)
        ids += ['name:%d:%d' % (n, edge), 'name:%d:%d' % (n, edge + 1)]
    ids += ['near:%d' % i for i in range(RANDOM_NEAR)]
    ids += ['any:%d' % i for i in range(RANDOM_ANY)]
    return ids


# --- one build ----------------------------------------------------------------------------

def outcome(name, target):
    work = tempfile.mkdtemp(prefix='link-sweep-')
    try:
        folder = os.path.join(work, 'tree')
        os.mkdir(folder)
        os.symlink(target, os.path.join(folder.encode(), name))
        image = os.path.join(work, 'out.iso')
        run = subprocess.run(['timeout', str(TIMEOUT), *BUILDER, '-o', image, folder + '/'],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if run.returncode == 124:
            return 'hang'
        if run.returncode != 0:
            return 'crash' if run.returncode > 128 else 'broken'
        try:
            if link_in_image(image, name) != expected_pieces(target):
                return 'broken'
        except Broken:
            return 'broken'
        listing = subprocess.run(['isoinfo', '-R', '-l', '-i', image], capture_output=True)
        shown = target[:-1] if target.endswith(b'/') and len(target) > 1 else target
        if (listing.returncode != 0 or b'BAD' in listing.stdout + listing.stderr
                or b' ' + name + b' -> ' + shown + b'\n' not in listing.stdout):
            return 'broken'
        return 'ok'
    finally:
        shutil.rmtree(work, ignore_errors=True)


def row(case_id):
    family, name, target = case(case_id)
    return {'case': case_id, 'name_bytes': len(name), 'target_bytes': len(target),
            'pieces': len(pieces(target)), 'continuation_bytes': continuation_bytes(len(name), target),
            'rule': 'accept' if fits(len(name), target) else 'refuse',
            'outcome': outcome(name, target)}


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'case':
        family, name, target = case(sys.argv[2])
        print('name', name, '\ntarget', target, '\n', row(sys.argv[2]))
        return
    if len(sys.argv) != 3 or sys.argv[1] != 'run':
        sys.exit(__doc__)
    fields = ['case', 'name_bytes', 'target_bytes', 'pieces', 'continuation_bytes', 'rule', 'outcome']
    with open(sys.argv[2], 'w', newline='') as out, Pool(2) as pool:
        writer = csv.DictWriter(out, fields)
        writer.writeheader()
        for result in pool.imap(row, case_ids(), chunksize=4):
            writer.writerow(result)
            out.flush()


if __name__ == '__main__':
    main()
