#!/usr/bin/env python3
"""Sweeps xorriso (its mkisofs emulation) over the folders and options Tavrenix may hand
it, and judges every image with an independent reader (isoread.py) and with isoinfo and
xorriso's own listing. Run as root (devices, a small tmpfs, the unprivileged user nobody).

  sweep.py run OUT.csv      every case, one CSV row each (light cases two at a time, then the
                            heavy ones alone)
  sweep.py case ID          one case again, its row and xorriso's whole output printed
  sweep.py update OUT.csv ID… the cases named (or beginning with an ID ending in ':') again,
                            their rows replaced or added in OUT.csv
  sweep.py stress N DIR [link]  builds one small folder (with a link) N times, keeps in DIR
                            the whole output of each build that does not exit 0
  sweep.py list             the case ids
  sweep.py compare A.csv B.csv  the cases whose results differ between two runs (another
                            version, another machine), the clock's dates and free space aside

Outcome tokens (joined by '+'; 'ok' when none applies): see README.md.
"""
import csv
import datetime
import os
import random
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time
from multiprocessing import Pool

sys.dont_write_bytecode = True  # no __pycache__ beside the data
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import isoread  # noqa: E402
from isoread import escape  # noqa: E402

TIMEOUT = 20
HEAVY_TIMEOUT = 900
SEED = 20261215
GiB = 1 << 30
NOBODY = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups']
FIELDS = ['case', 'family', 'params', 'exit', 'outcome', 'rr', 'joliet', 'iso', 'second',
          'messages', 'stdout', 'image', 'seconds']


def command(out, folder, label=b'T', charset=b'UTF-8', extra=(), head=(), iso_level=True):
    """The program's command line for xorriso; head goes before -as (e.g. -no_rc); no -V when
    label is None."""
    return (['xorriso', *head, '-as', 'mkisofs', '-J', '-joliet-long', '-input-charset', charset,
             '-l', '-r'] + (['-iso-level', '3'] if iso_level else []) + list(extra)
            + (['-V', label] if label is not None else []) + ['-o', out, folder + '/'])


# --- making folders ---------------------------------------------------------------------------

def put(folder, name, data=None):
    """A file under folder (name: bytes, '/'-separated, parents made); data defaults to the name,
    so that every file has content of its own (its extent tells it apart in each tree)."""
    path = os.path.join(os.fsencode(folder), name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(name if data is None else data)
    return path


def nested(folder, names, leaf=b'f'):
    """Folders nested one in the other (names in order) with a file at the bottom; made through
    directory descriptors, so that paths longer than PATH_MAX can be made."""
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for n in names:
            os.mkdir(n, dir_fd=fd)
            inner = os.open(n, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = inner
        if leaf:
            f = os.open(leaf, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
            os.write(f, b'leaf')
            os.close(f)
    finally:
        os.close(fd)


def epoch(text):
    """'YYYY-MM-DDThh:mm:ss' (UTC) to seconds; the years before 1970 negative."""
    d = datetime.datetime.fromisoformat(text).replace(tzinfo=datetime.timezone.utc)
    return int((d - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)).total_seconds())


# --- the cases ----------------------------------------------------------------------------------

class Case:
    def __init__(self, cid, params, make, **kw):
        self.id = cid
        self.family = cid.split(':')[0]
        self.params = params
        self.make = make  # make(folder, work): fills the folder
        self.label = kw.get('label', b'T')
        self.charset = kw.get('charset', b'UTF-8')
        self.extra = kw.get('extra', ())
        self.head = kw.get('head', ())
        self.head_fn = kw.get('head_fn', None)  # head_fn(work) -> head, once the folder is made
        self.iso_level = kw.get('iso_level', True)
        self.env = kw.get('env', {})
        self.nobody = kw.get('nobody', False)
        self.timeout = kw.get('timeout', TIMEOUT)
        self.heavy = kw.get('heavy', False)
        self.judge = kw.get('judge', None)  # judge(case, work, run, row) for non-generic cases
        self.output = kw.get('output', None)  # output(work) -> image path, default WORK/out.iso
        self.folder = kw.get('folder', None)  # folder(work) -> path given to xorriso
        self.setup = kw.get('setup', None)  # setup(work) before the build (mounts, rc files)
        self.cleanup = kw.get('cleanup', None)
        self.second = kw.get('second', None)  # second(work, folder, env, extra) for a second build
        self.timed = kw.get('timed', False)  # keep the arrival time of each line of output
        self.judge_failures = kw.get('judge_failures', False)  # the judge also sees failed builds
        self.during = kw.get('during', None)  # during(work), run in a thread while xorriso runs
        self.program = kw.get('program', None)  # program(work): xorriso under another name, no -as


def files_case(cid, names, params=None, **kw):
    def make(folder, work):
        for n in names:
            put(folder, n)
    return Case(cid, params or ', '.join(describe_name(n) for n in names[:4])
                + (' …(%d names)' % len(names) if len(names) > 4 else ''), make, **kw)


def describe_name(name):
    text = name.decode('utf-8', 'surrogateescape')
    units = len(text.encode('utf-16-le', 'surrogatepass')) // 2 if is_utf8(name) else '?'
    return '%s (%d bytes, %s UTF-16 units)' % (escape(name), len(name), units)


def is_utf8(b):
    try:
        b.decode('utf-8')
        return True
    except UnicodeDecodeError:
        return False


NAME_ASCII = [1, 8, 12, 31, 32, 33, 37, 38, 63, 64, 65, 101, 102, 103, 104, 105, 110, 200, 255]
NAME_EXT = [(99, 3), (100, 3), (101, 3), (102, 3), (103, 3), (150, 3), (99, 4), (100, 4), (96, 8), (97, 7),
            (92, 10), (93, 10), (94, 10), (150, 10), (150, 50), (1, 102), (1, 103), (2, 99), (2, 100), (2, 101),
            (2, 150), (0, 102), (0, 103), (0, 110), (110, 0)]
NAME_WIDE = {'e-acute': ('é', [1, 16, 32, 63, 64, 65, 102, 103, 104, 127]),
             'han': ('中', [1, 21, 63, 64, 65, 84, 85]),
             'emoji': ('😀', [1, 2, 31, 32, 33, 51, 52, 53, 63])}
NAME_CHARS = [':', '*', '?', '"', '<', '>', '|', '\\', ';', ' ', '\t', '\x01', '\x1f', '\x7f', '\n',
              '\u00a0', '\u200b', '\ufeff', '\ufffd', '\uffff', '\U0001f600', 'e\u0301']
NAME_SHAPES = [' lead', 'trail ', 'trail.', '.hidden', '...', 'a;1', 'a.b.c.d', '-V', '=', 'a=b']
NAME_INVALID = [b'caf\xe9.txt', b'\xff', b'a\xc3', b'a\xc3(b', b'\xed\xa0\x80', b'\xc0\xaf',
                b'\xf4\x90\x80\x80', b'\xfe\xfe', b'\xe9' * 120, b'\x80' * 3]


def tag(i):
    """Two letters telling names apart (not digits, which xorriso's renaming adds)."""
    return bytes([ord('A') + i % 26, ord('A') + i // 26])


def name_cases():
    out = []
    for n in NAME_ASCII:
        out.append(files_case('name:ascii:%d' % n, [b'a' * n]))
    for base, ext in NAME_EXT:
        out.append(files_case('name:ext:%d:%d' % (base, ext), [b'a' * base + b'.' + b'x' * ext]))
    out.append(files_case('name:two-dots', [b'a' * 150 + b'.tar.gz']))
    out.append(files_case('name:ext-unicode', [('é' * 120 + '.ţxţ').encode()]))
    for n in (103, 104, 110, 255):
        out.append(Case('name:dir:%d' % n, 'a folder named %s' % describe_name(b'd' * n),
                        lambda f, w, n=n: put(f, b'd' * n + b'/inside')))
    out.append(Case('name:dir-ext', 'a folder named %s' % describe_name(b'd' * 150 + b'.ext'),
                    lambda f, w: put(f, b'd' * 150 + b'.ext/inside')))
    for kind, (char, counts) in NAME_WIDE.items():
        for n in counts:
            out.append(files_case('name:%s:%d' % (kind, n), [(char * n).encode()]))
    for n in (1, 51, 52, 53, 63):
        out.append(files_case('name:emoji-utf16:%d' % n, [('😀' * n).encode()],
                              extra=['-joliet-utf16']))
    for p in (0, 101, 102, 103):
        name = ('a' * p + '😀' + 'a' * (110 - p)).encode()
        out.append(files_case('name:emoji-at:%d' % p, [name]))
        out.append(files_case('name:emoji-at-utf16:%d' % p, [name], extra=['-joliet-utf16']))
    out.append(files_case('name:nfd:60', [('e\u0301' * 60).encode()]))
    for i, c in enumerate(NAME_CHARS):
        out.append(files_case('name:char:%d' % i, [('a' + c + 'b').encode()]))
    for i, s in enumerate(NAME_SHAPES):
        out.append(files_case('name:shape:%d' % i, [s.encode()]))
    for i, b in enumerate(NAME_INVALID):
        out.append(files_case('name:invalid:%d' % i, [b]))
    # Clashes: names one folder cannot tell apart in the Joliet tree (or the ISO 9660 tree).
    for k in (2, 3, 11, 101):
        out.append(files_case('clash:joliet-cut:%d' % k, [b'a' * 110 + tag(i) + b'.txt' for i in range(k)]))
    for k in (2, 11):
        out.append(files_case('clash:joliet-cut-noext:%d' % k, [b'a' * 110 + tag(i) for i in range(k)]))
    out.append(files_case('clash:cut-vs-exact', [b'a' * 103, b'a' * 104, b'a' * 105]))
    out.append(files_case('clash:cut-vs-exact-ext', [b'a' * 99 + b'.txt', b'a' * 100 + b'.txt']))
    out.append(files_case('clash:case', [b'readme.txt', b'README.TXT', b'ReadMe.txt']))
    out.append(Case('clash:case-dirs', 'folders Docs and docs, a file in each',
                    lambda f, w: (put(f, b'Docs/x'), put(f, b'docs/x'))))
    out.append(files_case('clash:replaced', [b'a:b', b'a_b', b'a*b', b'a?b']))
    out.append(files_case('clash:emoji', ['x😀'.encode(), 'x😁'.encode(), b'x_']))
    out.append(files_case('clash:invalid', [b'caf\xe9', b'caf\xe8', b'caf_']))
    out.append(Case('clash:dir-file', 'a folder and a file identical after the 103-unit cut',
                    lambda f, w: (put(f, b'a' * 110 + b'X/inside'), put(f, b'a' * 110 + b'Y'))))
    for k in (2, 11, 101, 1001):
        out.append(files_case('clash:iso:%d' % k, [b'longcommonprefix_for_iso9660names_%05d' % i
                                                   for i in range(k)]))
    return out


# Link targets.
LINK_SHAPES = [b'a/', b'a/b/', b'a//', b'a///', b'//', b'///', b'/', b'./', b'../', b'.', b'..',
               b'./a', b'../a', b'a/./b', b'a/../b', b'a//b', b'/a', b'//a', b'///a', b'/a/', b'/a//',
               b'a/.', b'a/..', b'.a', b'..a', b'a.', b'a..', b' ', b'a b', b'\\', 'é'.encode(),
               '😀'.encode(), b'\xe9', b'-', b'a\nb']


def link_case(cid, target, name=b'link', params=None, **kw):
    def make(folder, work):
        os.symlink(target, os.path.join(os.fsencode(folder), name))
    return Case(cid, params or 'link %s -> %s (%d bytes)' % (escape(name), escape(target), len(target)),
                make, **kw)


def random_link(i):
    r = random.Random('%s:link:%d' % (SEED, i))
    n = r.choice([r.randint(1, 20), r.randint(20, 120), r.randint(120, 255)])
    name = bytes(r.choice(b'abcdefghijklmnopqrstuvwxyz0123456789_-.') for _ in range(n))
    if name in (b'.', b'..') or set(name) == {ord('.')}:
        name = b'n' + name[1:]
    parts = [b''] * r.choice([0, 0, 0, 1, 2])
    goal = r.choice([r.randint(1, 250), r.randint(250, 1000), r.randint(1000, 4000)])
    total = 0
    while total < goal:
        k = r.random()
        if k < 0.06:
            p = b'.'
        elif k < 0.14:
            p = b'..'
        elif k < 0.18:
            p = b''
        else:
            length = r.choice([r.randint(1, 12), r.randint(12, 60), r.randint(60, 255),
                               r.choice([247, 248, 249, 254, 255])])
            if r.random() < 0.8:
                p = bytes(r.choice(b'abcdefghijklmnopqrstuvwxyz0123456789._-') for _ in range(length))
            else:
                p = b''
                while len(p) < length:
                    p += r.choice(['é', 'ж', '中', 'x', '😀']).encode()
                p = p[:length]
                while not is_utf8(p):
                    p = p[:-1]
                p = p or b'x'
        parts.append(p)
        total += len(p) + 1
    if r.random() < 0.15:
        parts.append(b'')
    target = (b'/'.join(parts) or b'x')[:4095]
    return name, target


def link_cases():
    out = []
    for n in (1, 100, 200, 254, 255):
        out.append(link_case('link:len:%d' % n, b'a' * n))
    for n in (256, 300, 1000):
        out.append(link_case('link:piece-over:%d' % n, b'a' * n))
    out.append(link_case('link:piece-over-mid:256', b'a/' + b'b' * 256 + b'/c'))
    for k in (1, 4, 8, 12, 16, 24, 32, 48):
        def make(f, w, k=k):
            os.mkdir(os.path.join(f, 's' * k))
            os.symlink(b'a' * 256, os.path.join(f, 's' * k, 'link'))
        out.append(Case('link:piece-over-in:%d' % k, 'link -> 256 bytes, in a subfolder of %d bytes (the link\'s '
                        'path on disk %d bytes longer)' % (k, k + 1), make))
    for n in (1022, 1023, 1024, 1025):
        target = b'/'.join([b'a' * 100] * 11)[:n]
        out.append(link_case('link:total:%d' % n, target, params='link -> %d bytes in pieces of 100' % n))
    out.append(link_case('link:total-slash:1024', b'/'.join([b'a' * 100] * 11)[:1023] + b'/',
                         params='link -> 1,023 bytes and a trailing /'))
    out.append(link_case('link:total-root:1023', b'/' + b'/'.join([b'a' * 100] * 11)[:1022],
                         params='link -> / and 1,022 bytes'))
    out.append(link_case('link:total-dots:1023', b'/'.join([b'..'] * 340 + [b'abc']),
                         params='link -> ../ 340 times and abc (1,023 bytes)'))
    out.append(link_case('link:total-dots:1024', b'/'.join([b'..'] * 340 + [b'abcd']),
                         params='link -> ../ 340 times and abcd (1,024 bytes)'))
    out.append(link_case('link:total-utf8:1024', ('é' * 50 + '/').encode() * 10 + b'a' * 13,
                         params='link -> 1,024 bytes, 500 characters é'))
    for k, p in ((2, 255), (4, 255), (16, 255), (100, 9), (400, 9), (1000, 1), (2000, 1), (2048, 1)):
        target = b'/'.join([b'p' * p] * k)[:4095]
        out.append(link_case('link:pieces:%d:%d' % (k, p), target,
                             params='link -> %d pieces of %d bytes (%d bytes)' % (k, p, len(target))))
    for i, t in enumerate(LINK_SHAPES):
        out.append(link_case('link:shape:%d' % i, t))
    for n in (1, 90, 200, 255):
        for t in (b'a' * 300, b'/'.join([b'q' * 255] * 16)[:4095]):
            out.append(link_case('link:name:%d:%d' % (n, len(t)), t, name=b'n' * n,
                                 params='link named %d bytes -> %d bytes' % (n, len(t))))
    for i in range(150):
        name, target = random_link(i)
        out.append(link_case('link:random:%d' % i, target, name=name,
                             params='link named %d bytes -> %d bytes, %d pieces, longest %d'
                             % (len(name), len(target), len(target.split(b'/')),
                                max(len(p) for p in target.split(b'/')))))
    out.append(Case('link:kinds', 'links to a folder, a file, nothing, and a loop a->b->a',
                    lambda f, w: (put(f, b'sub/x'), put(f, b'file'), os.symlink(b'sub', f + '/to-dir'),
                                  os.symlink(b'file', f + '/to-file'), os.symlink(b'nothing', f + '/dangling'),
                                  os.symlink(b'b', f + '/a'), os.symlink(b'a', f + '/b'))))
    return out


def depth_cases():
    out = []
    for n in (8, 9, 10, 20, 50, 100, 200, 500):
        out.append(Case('depth:%d' % n, '%d nested folders "d", a file at the bottom' % n,
                        lambda f, w, n=n: nested(f, [b'd'] * n)))
    for n in (8, 9):
        out.append(Case('depth-iso:%d' % n, '%d nested folders of 31 bytes (ISO 9660 path %d bytes)'
                        % (n, n * 32), lambda f, w, n=n: nested(f, [b'x' * 31] * n)))
    for b in (255, 256, 1023, 1024, 1100, 2000, 4000, 4094, 4095, 4096, 5000, 8000):
        def make(f, w, b=b):
            names, total = [], 0
            while total < b:
                step = min(200, b - total - (1 if total else 0))
                if step <= 0:
                    break
                names.append(b'p' * step)
                total += step + (1 if total else 0)
            nested(f, names, leaf=None)
        out.append(Case('path:%d' % b, 'nested folders of up to 200 bytes, path of the deepest %d bytes'
                        ' below the folder (no file)' % b, make, timeout=60))
    for total in (4095, 4096):
        def deep(w, total=total):
            # the folder given sits deep, so that its file's absolute path has total bytes
            path = os.path.join(w, 'tree')
            while len(path) + 1 + 200 + 1 + 10 < total:
                path = os.path.join(path, 'p' * 200)
            path = os.path.join(path, 'p' * (total - len(path) - 1 - 1 - 10))
            return path

        def make(f, w, deep=deep):
            path = deep(w)
            rel = os.path.relpath(path, f).encode().split(b'/')
            nested(f, rel, leaf=b'f' * 10)
        out.append(Case('path:disk-%d' % total, 'a folder given whose file has an absolute path of %d bytes '
                        '(its path in the image 11 bytes)' % total, make, folder=deep))
    out.append(Case('path:file-4100', 'a file whose path below the folder has 4,100 bytes',
                    lambda f, w: nested(f, [b'p' * 200] * 19 + [b'q' * 100], leaf=b'f' * 179),
                    timeout=60))
    return out


LABELS = [b'', b'A', b'a' * 16, b'a' * 17, b'a' * 31, b'a' * 32, b'a' * 33, b'a' * 40, b'a' * 200,
          'é'.encode() * 16, 'é'.encode() * 17, 'é'.encode() * 32, '中'.encode() * 10, '中'.encode() * 11,
          '😀'.encode(), 'a😀b'.encode(), b'Mixed Case', b'with space', b'-o', b'--', b'-V', b'-as', b'/',
          b'a/b', b'a;b', b'a*b', b'caf\xe9', b'  ', b'lower_case_123', b'\t']


def judge_label_generic(case, work, run, row):
    case.label = case.generic_label
    judge_label(case, work, run, row)
    case.label = None


def label_cases():
    generic = []
    for i, lab in enumerate([b'--', b'', b'-o', b'a' * 32, b'a' * 33, 'é'.encode() * 16]):
        c = Case('label-volid:%d' % i, 'label %s (%d bytes) given as xorriso -volid LABEL -as mkisofs …, no -V'
                 % (escape(lab) if lab else "''", len(lab)), lambda f, w: put(f, b'file'), label=None,
                 head=['-volid', lab], judge=judge_label_generic)
        c.generic_label = lab
        generic.append(c)
    return generic + [Case('label:%d' % i, 'label %s (%d bytes)' % (escape(lab) if lab else "''", len(lab)),
                 lambda f, w: put(f, b'file'), label=lab, judge=judge_label) for i, lab in enumerate(LABELS)]


def special_cases():
    def sock(f, w):
        s = socket.socket(socket.AF_UNIX)
        s.bind(f + '/socket')
        s.close()

    def hardlinks(f, w):
        put(f, b'one', b'shared content')
        os.link(f + '/one', f + '/two')
        put(f, b'sub/keep')
        os.link(f + '/one', f + '/sub/three')

    def sparse(f, w):
        with open(f + '/sparse.bin', 'wb') as h:
            h.truncate(GiB)
            h.seek(GiB - 4096)
            h.write(b'END!' * 1024)

    def modes(f, w):
        put(f, b'setuid')
        os.chmod(f + '/setuid', 0o6755)
        os.mkdir(f + '/sticky')
        os.chmod(f + '/sticky', 0o1777)
        put(f, b'private')
        os.chmod(f + '/private', 0o600)
        put(f, b'none')
        os.chmod(f + '/none', 0)
        put(f, b'exec-owner')
        os.chmod(f + '/exec-owner', 0o700)
    return [
        Case('special:fifo', 'a FIFO', lambda f, w: os.mkfifo(f + '/fifo')),
        Case('special:socket', 'a socket', sock),
        Case('special:char', 'a character device 1,3', lambda f, w: os.mknod(f + '/char', 0o20644, os.makedev(1, 3))),
        Case('special:block', 'a block device 7,0', lambda f, w: os.mknod(f + '/block', 0o60644, os.makedev(7, 0))),
        Case('special:hardlinks', 'a file with three names (two folders)', hardlinks),
        Case('special:empty', 'an empty file and an empty folder',
             lambda f, w: (put(f, b'empty', b''), os.mkdir(f + '/emptydir'))),
        Case('special:sparse', 'a sparse file of 1 GiB (4 KiB of data at its end)', sparse, timeout=300, heavy=True),
        Case('special:modes', 'modes 6755, 1777 (folder), 0600, 0000, 0700', modes),
    ]


DATES = ['1969-12-31T23:59:59', '1960-01-01T00:00:00', '1901-12-14T00:00:00', '1900-01-01T00:00:00',
         '1850-06-01T00:00:00', '1970-01-01T00:00:00', '2038-01-19T03:14:08', '2106-02-07T06:28:16',
         '2155-12-31T23:59:59', '2156-01-01T00:00:00', '2200-01-01T00:00:00', '2446-05-10T00:00:00',
         '2500-01-01T00:00:00']


def date_cases():
    out = []
    for d in DATES:
        def make(f, w, d=d):
            put(f, b'sub/file')
            for p in (f + '/sub/file', f + '/sub'):
                os.utime(p, ns=(epoch(d) * 10**9, epoch(d) * 10**9))
        out.append(Case('date:%s' % d, 'a file and its folder dated %s UTC' % d, make, env={'TZ': 'UTC'},
                        judge=judge_dates))
    for ns in (123456789, 999999999):
        def make(f, w, ns=ns):
            put(f, b'sub/file')
            for p in (f + '/sub/file', f + '/sub'):
                os.utime(p, ns=(1600000000 * 10**9 + ns, 1600000000 * 10**9 + ns))
        out.append(Case('date:ns-%d' % ns, 'dated 2020-09-13T12:26:40.%09d UTC' % ns, make,
                        env={'TZ': 'UTC'}, judge=judge_dates))
    for tz in ('Europe/Paris', 'Asia/Tokyo', 'America/Los_Angeles'):
        def make(f, w):
            put(f, b'sub/file')
            for p in (f + '/sub/file', f + '/sub'):
                os.utime(p, (1600000000, 1600000000))
        out.append(Case('date:tz-%s' % tz.split('/')[1], 'dated 2020-09-13T12:26:40 UTC, built with TZ=%s' % tz,
                        make, env={'TZ': tz}, judge=judge_dates))
    return out


def unreadable_cases():
    def tree(f, what):
        put(f, b'readable.txt')
        if what == 'file':
            os.chmod(put(f, b'secret.txt'), 0)
        elif what == 'write-only':
            os.chmod(put(f, b'secret.txt'), 0o200)
        elif what == 'sub-file':
            os.chmod(put(f, b'sub/hidden.txt'), 0)
            put(f, b'sub/seen.txt')
        elif what == 'dir':
            put(f, b'locked/inner.txt')
            os.chmod(f + '/locked', 0)
        elif what == 'dir-444':
            put(f, b'listed only/f.txt')
            os.chmod(f + '/listed only', 0o444)
        elif what == 'dir-111':
            put(f, b'enter only/f.txt')
            os.chmod(f + '/enter only', 0o111)
        elif what == 'many':
            for i in range(50):
                os.chmod(put(f, b'secret%02d.txt' % i), 0)
        elif what == 'utf8-name':
            os.chmod(put(f, 'été privé.txt'.encode()), 0)
        elif what == 'link-and-fifo':
            os.symlink(b'secret-target', f + '/link')
            os.mkfifo(f + '/fifo')
            os.chmod(f + '/fifo', 0)
        elif what == 'root':
            os.chmod(f, 0)
        elif what == 'root-444':
            os.chmod(f, 0o444)
    whats = ['file', 'write-only', 'sub-file', 'dir', 'dir-444', 'dir-111', 'many', 'utf8-name',
             'link-and-fifo', 'root', 'root-444']
    def wild(f, w):
        put(f, b'readable.txt')
        for n in (b'secret.txt', b'se*cr[e]t?.txt', b'sub/hidden file.txt', 'été privé.txt'.encode(), b'new\nline'):
            os.chmod(put(f, n), 0)
        put(f, b'se_cr[e]t?.txt')  # readable, and matched by the pattern of its locked neighbour
        put(f, b'locked/inner.txt')
        os.chmod(f + '/locked', 0)

    def not_paths(w):
        f = os.path.join(w, 'tree')
        locked = [os.path.join(f.encode(), n) for n in (b'secret.txt', b'se*cr[e]t?.txt', b'sub/hidden file.txt',
                                                        'été privé.txt'.encode(), b'new\nline', b'locked')]
        return ['-disk_pattern', 'off', '-not_paths'] + locked + ['--']
    out = [Case('unreadable:%s' % w, 'as user nobody: readable.txt and %s' % w,
                lambda f, wk, w=w: tree(f, w), nobody=True) for w in whats]
    out.append(Case('unreadable:abort-never', 'as nobody: unreadable files and a folder; xorriso -abort_on NEVER '
                    '-as mkisofs …', wild, nobody=True, head=['-abort_on', 'NEVER'], judge=judge_despite_exit,
                    judge_failures=True))
    out.append(Case('unreadable:not-paths', 'as nobody: the same, each unreadable path left out by xorriso '
                    '-disk_pattern off -not_paths PATH… -- -as mkisofs …', wild, nobody=True, head_fn=not_paths))
    return out


def big_cases():
    def make(size):
        def fill(f, w):
            path = f + '/big.bin'
            with open(path, 'wb') as h:
                h.truncate(size)
                for off in big_marks(size):
                    h.seek(off)
                    h.write(mark(off))
        return fill
    out = []
    for name, size in (('4G-1', 4 * GiB - 1), ('4G', 4 * GiB), ('5G', 5 * GiB)):
        out.append(Case('big:%s' % name, 'a sparse file of %d bytes, marks at 0, 4 GiB - 2 KiB, 4 GiB, end'
                        % size, make(size), timeout=HEAVY_TIMEOUT, heavy=True, judge=judge_big))
    out.append(Case('big:4G-level2', 'a sparse file of 4 GiB, without -iso-level 3', make(4 * GiB),
                    iso_level=False, judge=judge_big))
    out.append(Case('big:over-limit', 'a sparse file of 400 GiB - 200 KiB + 1 bytes',
                    lambda f, w: os.truncate(put(f, b'huge.bin', b''), 400 * GiB - 200 * 1024 + 1),
                    judge=judge_big))
    return out


def big_marks(size):
    offs = [0, 4 * GiB - 4096, 4 * GiB - 2048 - 16, 4 * GiB - 2048, 4 * GiB - 16, 4 * GiB, size - 16]
    return sorted({o for o in offs if 0 <= o <= size - 16})


def mark(off):
    return b'@%014x@' % off  # 16 bytes naming its own offset


# --- xorriso runs -----------------------------------------------------------------------------

def base_env(work, extra=None):
    env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'HOME': os.path.join(work, 'home'),
           'LANG': 'C.UTF-8', 'TZ': 'UTC'}
    for k, v in (extra or {}).items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    return env


class Run:
    def __init__(self, code, stdout, stderr, seconds, lines=None):
        self.code, self.stdout, self.stderr, self.seconds, self.lines = code, stdout, stderr, seconds, lines


def run_xorriso(args, work, env=None, nobody=False, timeout=TIMEOUT, timed_lines=False, during=None):
    """Runs a command under a timeout; returns Run (code 'hang' on timeout, -N on a signal).
    With timed_lines, keeps (seconds since start, line) for every line of standard error; during
    runs in a thread meanwhile."""
    argv = (NOBODY if nobody else []) + args
    start = time.monotonic()
    if during:
        import threading
        helper = threading.Thread(target=during, args=(work,))
        helper.start()
        try:
            return run_xorriso(args, work, env, nobody, timeout, timed_lines)
        finally:
            helper.join()
    if not timed_lines:
        try:
            p = subprocess.run(argv, cwd=work, env=base_env(work, env), capture_output=True, timeout=timeout)
            return Run(p.returncode, p.stdout, p.stderr, time.monotonic() - start)
        except subprocess.TimeoutExpired as e:
            return Run('hang', e.stdout or b'', e.stderr or b'', time.monotonic() - start)
    p = subprocess.Popen(argv, cwd=work, env=base_env(work, env), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    lines, err = [], b''
    for line in p.stderr:
        lines.append((time.monotonic() - start, line.rstrip(b'\n')))
        err += line
    out = p.stdout.read()
    code = p.wait(timeout=timeout)
    return Run(code, out, err, time.monotonic() - start, lines)


BANNER = r'^xorriso \d+\.\d+\.\d+(\.pl\d+)? : RockRidge filesystem manipulator'
CHATTER = [BANNER, r'^$',
           r"^xorriso : NOTE : Local character set is now assumed as: 'UTF-8'$",
           r'^Drive current: -outdev ', r'^Media current: stdio file', r'^Media status : is blank',
           r'^Media summary: 0 sessions', r'^Added to ISO image: directory ',
           r'^xorriso : UPDATE : +\d+ files added in \d+ seconds?$', r'^xorriso : UPDATE : +[\d.]+% done',
           r'^ISO image produced: \d+ sectors$', r'^Written to medium : \d+ sectors at LBA 0$',
           r"^Writing to '.*' completed successfully\.$",
           r'^xorriso : UPDATE : Thank you for being patient\. Working since \d+ seconds\.$']
CHATTER_RE = re.compile('|'.join('(?:%s)' % c for c in CHATTER))


def messages(stderr, work, chatter=False):
    """What xorriso said beyond its usual chatter (with it when chatter is true, blank lines
    and the first line aside): distinct lines, the work folder as W, each repeated line
    counted."""
    seen, order = {}, []
    for line in stderr.split(b'\n'):
        text = line.decode('utf-8', 'surrogateescape')
        if CHATTER_RE.search(text) if not chatter else (not text or re.match(BANNER, text)):
            continue
        text = escape(text.replace(work, 'W'))
        text = re.sub(r"'stdio:W[^']*'", "'stdio:W/…'", text)
        text = re.sub(r'\d+(\.\d+)?[kmg] free', 'N free', text)
        # A web address in a hint is kept to its site: the page it names is no input.
        text = re.sub(r'(https?://[^/ ]+)/[^ ]*', r'\1/…', text)
        if text not in seen:
            order.append(text)
            seen[text] = 0
        seen[text] += 1
    return ' | '.join(t if seen[t] == 1 else '%s (x%d)' % (t, seen[t]) for t in order)


# --- the second readers ---------------------------------------------------------------------

LSDL = re.compile(rb"^([-dlcbpsf?][-rwxsStT]{9}) +(\d+) +(\S+) +(\S+) +(\d+|\d+,\d+) +(\w{3} [ \d]\d +[\d:]+) +(.*)$")


def shell_words(text):
    """The words of xorriso's quoting: '...' pieces and "'" pieces, glued; -> between two."""
    words, cur, i, have = [], b'', 0, False
    while i < len(text):
        c = text[i:i + 1]
        if c == b"'":
            j = text.index(b"'", i + 1)
            cur += text[i + 1:j]
            have, i = True, j + 1
        elif c == b'"':
            j = text.index(b'"', i + 1)
            cur += text[i + 1:j]
            have, i = True, j + 1
        elif c == b' ':
            if have:
                words.append(cur)
            cur, have, i = b'', False, i + 1
        else:
            cur += c
            have, i = True, i + 1
    if have:
        words.append(cur)
    return words


def xorriso_listing(image, work, joliet=False):
    """{path: (type letter, size, target)} from xorriso -find / -exec lsdl of an image; Joliet
    with -read_fs norock. Path without the leading '/'."""
    argv = ['xorriso'] + (['-read_fs', 'norock'] if joliet else []) + ['-indev', image, '-find', '/',
                                                                       '-exec', 'lsdl', '--']
    p = subprocess.run(argv, cwd=work, env=base_env(work), capture_output=True, timeout=120)
    out, entries = {}, []
    for line in p.stdout.split(b'\n'):
        m = LSDL.match(line)
        if m:
            entries.append([m.group(1), m.group(5), m.group(7)])
        elif entries and line:
            entries[-1][2] += b'\n' + line
    for mode, size, rest in entries:
        words = shell_words(rest)
        path = words[0][1:]
        if not path:
            continue
        target = words[2] if len(words) == 3 and words[1] == b'->' else None
        out[path] = (mode[:1].decode(), size.decode(), target)
    return out, p.returncode


ISOINFO = re.compile(rb'^([-dlcbpsf?][-rwxsStT]{9}) +(\d+) +(\d+) +(\d+) +(\d+) (\w{3} [ \d]\d \d{4}) \[ *(\d+) ([0-9A-F]+)\]? ?(.*)$')


def isoinfo_listing(image, joliet=False):
    """{path: (type letter, size summed over the extents, target)} from isoinfo -R/-J -l."""
    p = subprocess.run(['isoinfo', '-J' if joliet else '-R', '-l', '-i', image], capture_output=True,
                       timeout=120)
    entries, folder = [], b''
    for line in p.stdout.split(b'\n'):
        if line.startswith(b'Directory listing of /'):
            folder = line[len(b'Directory listing of /'):].rstrip(b'/')
            continue
        m = ISOINFO.match(line)
        if m:
            entries.append([folder, m.group(1), int(m.group(5)), m.group(9)])
        elif entries and line:
            entries[-1][3] += b'\n' + line  # a name with a newline
    out = {}
    for folder, mode, size, rest in entries:
        name = rest[1:] if rest.startswith(b' ') else rest
        if name in (b'. ', b'.. '):
            continue
        target = None
        if mode.startswith(b'l') and b' -> ' in name:
            name, target = name.split(b' -> ', 1)
        elif name.endswith(b' '):
            name = name[:-1]
        path = folder + b'/' + name if folder else name
        kind = mode[:1].decode()
        if path in out:  # another extent of a multi-extent file
            out[path] = (kind, out[path][1] + size, target)
        else:
            out[path] = (kind, size, target)
    return out, p.returncode


# --- judging --------------------------------------------------------------------------------

def disk_tree(folder):
    """{relative path (bytes): lstat} of everything under folder."""
    out = {}
    base = os.fsencode(folder)

    def walk(rel, fd):
        for name in sorted(os.fsencode(n) for n in os.listdir(fd)):
            st = os.lstat(name, dir_fd=fd)
            path = rel + b'/' + name if rel else name
            out[path] = st
            if stat.S_ISDIR(st.st_mode):
                try:
                    inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                except OSError:
                    continue
                try:
                    walk(path, inner)
                finally:
                    os.close(inner)
    st = os.lstat(base)
    if not stat.S_ISDIR(st.st_mode):
        # xorriso grafts a file given as the folder at the root under its own name.
        return {os.path.basename(base.rstrip(b'/')): st}
    fd = os.open(base, os.O_RDONLY | os.O_DIRECTORY)
    try:
        walk(b'', fd)
    finally:
        os.close(fd)
    return out


def kind_of(st):
    m = st.st_mode
    return ('dir' if stat.S_ISDIR(m) else 'file' if stat.S_ISREG(m) else 'link' if stat.S_ISLNK(m)
            else 'fifo' if stat.S_ISFIFO(m) else 'socket' if stat.S_ISSOCK(m) else 'char' if stat.S_ISCHR(m)
            else 'block' if stat.S_ISBLK(m) else '?')


def rational_mode(mode):
    """The permissions -r gives: r for all, w for none, x for all when any x; no s, no t."""
    perm = 0o444 | (0o111 if mode & 0o111 else 0)
    return (mode & 0o170000) | perm


def tf_seconds(text):
    """A TF / record date to seconds since 1970 UTC."""
    # The 7-byte form reads 'YYYY-MM-DD hh:mm:ss+OFF', the 17-byte (long) form of TF
    # 'YYYYMMDDhhmmsscc+OFF' (xorriso 1.5.8 writes it for dates past 2155).
    m = (re.match(r'(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)([+-]\d+)', text)
         or re.match(r'(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)\d\d([+-]\d+)', text))
    y, mo, d, h, mi, s, off = (int(x) for x in m.groups())
    try:
        t = datetime.datetime(y, mo, d, h, mi, s, tzinfo=datetime.timezone.utc)
    except ValueError:
        return None
    return int((t - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)).total_seconds()) - off * 900


def like(expected, got):
    """True when got is expected with some characters replaced by '_'."""
    return len(expected) == len(got) and all(a == b or b == '_' for a, b in zip(expected, got))


def joliet_change(disk_name, joliet_name):
    """How the Joliet name differs from the local one: 'replaced', 'truncated', 'renamed'."""
    text = disk_name.decode('utf-8', 'surrogateescape')
    if joliet_name == text:
        return None
    if like(text, joliet_name):
        return 'replaced'
    for s in range(0, len(joliet_name) + 1):
        p = len(joliet_name) - s
        if p <= len(text) and s <= len(text) - p and like(text[:p], joliet_name[:p]) and \
                like(text[len(text) - s:], joliet_name[p:]):
            cut = 'truncated'
            return cut + ('+replaced' if '_' in joliet_name and not (text[:p] == joliet_name[:p] and
                                                                    text[len(text) - s:] == joliet_name[p:]) else '')
    return 'renamed'


def joliet_rule(name, is_dir=False):
    """The Joliet name xorriso gives a name alone in its folder (UCS-2, -joliet-long), as the
    name cases measure it; None for bytes that are not UTF-8 (each bad byte or sequence becomes
    one or more '_', as iconv splits them). A folder's name is cut at 103 units, dot or not."""
    try:
        text = name.decode('utf-8')
    except UnicodeDecodeError:
        return None
    u = ''.join('_' if ord(c) > 0xffff or ord(c) < 0x20 or c in '*/:;?\\' else c for c in text)
    dot = u.rfind('.')
    if dot < 0 or dot == len(u) - 1 or is_dir:
        return u[:103]
    lname, lext = dot, len(u) - dot - 1
    if len(u) <= 104:
        return u
    keep_ext = lext if lext <= 3 else 103 - lname if lname < 100 else 3
    return u[:103 - keep_ext] + '.' + u[dot + 1:dot + 1 + keep_ext]


def units(text):
    return len(text.encode('utf-16-le', 'surrogatepass')) // 2


def pair_joliet(disk, rr_by_path, joliet):
    """Joliet entry for each disk path: {disk path: joliet Entry or None}. Matched folder by
    folder: by the same name, then by the file's first data block, then in order."""
    by_parent = {}
    for j in joliet:
        parent = j.path.rsplit('/', 1)[0] if '/' in j.path else ''
        by_parent.setdefault(parent, []).append(j)
    result, folders = {}, {b'': ''}
    children = {}
    for path in disk:
        parent = path.rsplit(b'/', 1)[0] if b'/' in path else b''
        children.setdefault(parent, []).append(path)
    queue = [b'']
    while queue:
        parent = queue.pop(0)
        jparent = folders.get(parent)
        kids = children.get(parent, [])
        if jparent is None:
            for k in kids:
                result[k] = None
                if stat.S_ISDIR(disk[k].st_mode):
                    queue.append(k)
            continue
        left = list(by_parent.get(jparent, []))
        unmatched = []
        for k in kids:
            name = (k.rsplit(b'/', 1)[-1]).decode('utf-8', 'surrogateescape')
            hit = next((j for j in left if j.name == name), None)
            if hit is None:
                unmatched.append(k)
            else:
                left.remove(hit)
                result[k] = hit
        rest = []
        for k in unmatched:
            rr = rr_by_path.get(k)
            hit = None
            if rr is not None and not rr.is_dir and rr.size > 0:
                hit = next((j for j in left if j.extents and not j.is_dir and j.extents[0] == rr.extents[0]), None)
            if hit is None:
                rest.append(k)
            else:
                left.remove(hit)
                result[k] = hit
        for k in rest:
            want_dir = stat.S_ISDIR(disk[k].st_mode)
            hit = next((j for j in left if j.is_dir == want_dir and (want_dir or
                                                                     not (rr_by_path.get(k) and rr_by_path[k].size))), None)
            result[k] = hit
            if hit is not None:
                left.remove(hit)
        for k in kids:
            if stat.S_ISDIR(disk[k].st_mode):
                folders[k] = result[k].path if result.get(k) is not None else None
                queue.append(k)
        if left:
            result.setdefault(b'\0extra', []).extend(left)
    return result


ORDER = ['failed', 'hang', 'crash', 'broken', 'dropped', 'changed', 'truncated', 'replaced', 'renamed',
         'absent-joliet', 'disagree', 'rule-differs']


def outcome_of(tokens):
    tokens = set(t for token in tokens for t in token.split('+'))
    return '+'.join(t for t in ORDER if t in tokens) or 'ok'


def judge_generic(case, work, run, row, folder=None):
    """Compares the image with the folder on disk: the Rock Ridge tree entry by entry, the
    Joliet tree name by name, and both with the second readers."""
    folder = folder or (case.folder(work) if case.folder else os.path.join(work, 'tree'))
    image = image_path(case, work)
    tokens = []
    if run.code == 'hang':
        row['outcome'] = 'hang'
        return
    if isinstance(run.code, int) and run.code < 0:
        row['outcome'] = 'crash'
        return
    if run.code != 0:
        row['outcome'] = 'failed'
        return
    disk = disk_tree(folder)  # as root: locked entries are read all the same
    try:
        with isoread.Image(image) as im:
            rr, joliet, iso = im.tree('rr'), im.tree('joliet'), im.tree('iso')
            rr_by_path = {e.path: e for e in rr}
            rr_notes, jnotes, inotes = [], [], []
            for path, st in disk.items():
                e = rr_by_path.get(path)
                if e is None:
                    tokens.append('dropped')
                    rr_notes.append('%s absent' % escape(path))
                    continue
                diffs = []
                kind = kind_of(st)
                if e.kind != kind:
                    diffs.append('kind %s' % e.kind)
                if kind == 'file' and e.size != st.st_size:
                    diffs.append('size %d of %d' % (e.size, st.st_size))
                if kind == 'link':
                    target = os.readlink(os.path.join(os.fsencode(folder), path))
                    if e.target != target:
                        diffs.append('target %s stored as %s %s' % (escape(target), escape(e.target),
                                                                    isoread.describe_components(e.sl)))
                if e.mode is not None and e.mode != rational_mode(st.st_mode):
                    diffs.append('mode %o (disk %o)' % (e.mode, st.st_mode))
                if kind in ('char', 'block') and e.device != (os.major(st.st_rdev), os.minor(st.st_rdev)) \
                        and e.device != (0, st.st_rdev):
                    diffs.append('device %s' % (e.device,))
                mt = e.times.get('modify')
                if mt is None:
                    diffs.append('no modify time')
                elif tf_seconds(mt) != st.st_mtime_ns // 10**9:
                    diffs.append('mtime %s (disk %s)' % (mt, datetime.datetime(1970, 1, 1) +
                                                         datetime.timedelta(seconds=st.st_mtime)))
                if diffs:
                    tokens.append('changed')
                    rr_notes.append('%s: %s' % (escape(path), ', '.join(diffs)))
            extra = [e for e in rr if e.path not in disk]
            if extra:
                tokens.append('broken')
                rr_notes.append('not on disk: ' + ', '.join(escape(e.path) for e in extra[:5]))
            pairs = pair_joliet(disk, rr_by_path, joliet)
            absent, rules_ok = [], [0]
            for path, st in disk.items():
                j = pairs.get(path)
                if j is None:
                    absent.append(path)
                    continue
                name = path.rsplit(b'/', 1)[-1]
                if case.family in ('name', 'path') and '-joliet-utf16' not in case.extra:
                    rule = joliet_rule(name, stat.S_ISDIR(st.st_mode))
                    if rule is not None and rule != j.name:
                        tokens.append('rule-differs')
                        jnotes.append('the rule gives %s' % escape(rule))
                    elif rule is not None:
                        rules_ok[0] += 1
                change = joliet_change(name, j.name)
                if change:
                    tokens.append(change)
                    if len(jnotes) < 12:
                        jnotes.append('%s -> %s (%d units)' % (escape(name), escape(j.name), units(j.name)))
                if not j.is_dir and kind_of(st) == 'file' and j.size != st.st_size:
                    tokens.append('broken')
                    jnotes.append('%s size %d' % (escape(j.name), j.size))
            if absent:
                tokens.append('absent-joliet')
                kinds = {}
                for p in absent:
                    kinds.setdefault(kind_of(disk[p]), []).append(p)
                jnotes.append('absent: ' + '; '.join('%d %s (%s)' % (len(v), k, ', '.join(escape(x) for x in v[:3]))
                                                     for k, v in sorted(kinds.items())))
            if pairs.get(b'\0extra'):
                tokens.append('broken')
                jnotes.append('unpaired: ' + ', '.join(escape(j.path) for j in pairs[b'\0extra'][:5]))
            names = [escape(e.path.rsplit(b'/', 1)[-1]) for e in iso if not e.is_dir or True]
            inotes = names[:6] + (['…%d in all' % len(names)] if len(names) > 6 else [])
            row['rr'] = '; '.join(rr_notes) or 'as on disk (%d entries)' % len(disk)
            row['joliet'] = ('; '.join(jnotes) or 'as on disk (%d entries)' % len(joliet)) + (
                ' [rule agrees]' if rules_ok[0] and 'rule-differs' not in tokens else '')
            row['iso'] = ' '.join(inotes)
            second = second_readers(image, work, rr, joliet)
            if second != 'agree':
                tokens.append('disagree')
            row['second'] = second
    except isoread.Broken as e:
        tokens.append('broken')
        row['rr'] = 'reader: %s' % e
    row['outcome'] = outcome_of(tokens)


def second_readers(image, work, rr, joliet):
    """'agree', or what isoinfo -R -l, isoinfo -J -l and xorriso -find … lsdl saw otherwise."""
    notes = []
    mine = {e.path: e for e in rr}
    info, code = isoinfo_listing(image)
    if code != 0:
        notes.append('isoinfo -R exit %d' % code)
    for path, e in mine.items():
        got = info.get(path)
        if got is None:
            notes.append('isoinfo -R lacks %s' % escape(path))
        elif e.kind == 'file' and got[1] != e.size:
            notes.append('isoinfo -R: %s size %d' % (escape(path), got[1]))
        elif e.kind == 'link' and got[2] != e.target and not isoinfo_root_quirk(e):
            notes.append('isoinfo -R: %s -> %s' % (escape(path), escape(got[2] or b'')))
    for path in info:
        if path not in mine:
            notes.append('isoinfo -R has %s' % escape(path))
    xl, code = xorriso_listing(image, work)
    for path, e in mine.items():
        got = xl.get(path)
        if got is None:
            notes.append('xorriso lacks %s' % escape(path))
        elif e.kind == 'file' and got[1] != str(e.size):
            notes.append('xorriso: %s size %s' % (escape(path), got[1]))
        elif e.kind == 'link' and got[2] != e.target:
            notes.append('xorriso: %s -> %s' % (escape(path), escape(got[2] or b'')))
    for path in xl:
        if path not in mine:
            notes.append('xorriso has %s' % escape(path))
    jl, code = xorriso_listing(image, work, joliet=True)
    jmine = {e.path.encode('utf-8', 'surrogatepass'): e for e in joliet}
    for path, e in jmine.items():
        got = jl.get(path)
        if got is None:
            # xorriso shows a name it cannot convert to the local charset otherwise
            notes.append('xorriso Joliet lacks %s' % escape(path))
        elif not e.is_dir and got[1] != str(e.size):
            notes.append('xorriso Joliet: %s size %s' % (escape(path), got[1]))
    for path in jl:
        if path not in jmine:
            notes.append('xorriso Joliet has %s' % escape(path))
    ji, code = isoinfo_listing(image, joliet=True)
    if len(ji) != len(joliet):
        notes.append('isoinfo -J lists %d entries, not %d' % (len(ji), len(joliet)))
    if not notes:
        return 'agree'
    return '; '.join(notes[:6]) + (' …%d notes' % len(notes) if len(notes) > 6 else '')


def isoinfo_root_quirk(entry):
    """isoinfo writes a ROOT component as '/' only before a name: '/' alone shows as '', '//' as
    '/', and a ROOT record after a name as nothing."""
    return any(flags & 8 for flags, _ in entry.sl or [])


def judge_despite_exit(case, work, run, row):
    """Judges the image a failed build left, as if the build had succeeded."""
    failed = failure(run)
    if failed and not os.path.exists(image_path(case, work)):
        row['outcome'] = failed
        return
    judge_generic(case, work, Run(0, run.stdout, run.stderr, run.seconds), row)
    if failed:
        row['outcome'] = failed + '+' + row['outcome']


def judge_label(case, work, run, row):
    if run.code != 0:
        row['outcome'] = 'hang' if run.code == 'hang' else 'failed'
        return
    with isoread.Image(image_path(case, work)) as im:
        pvd, jol = im.volume_id(), im.joliet_volume_id()
    row['rr'] = 'PVD volume id %r' % pvd.decode('latin-1').rstrip(' ')
    row['joliet'] = 'Joliet volume id %r' % (jol or '').rstrip(' ').rstrip('\0')
    shown = pvd.rstrip(b' ')
    jshown = (jol or '').rstrip(' ').rstrip('\0')
    tokens = []
    want = case.label.decode('utf-8', 'surrogateescape')
    if shown != case.label:
        tokens.append('changed')
    if jshown != want:
        tokens.append(joliet_change(case.label, jshown) or 'changed')
    row['outcome'] = outcome_of(tokens)


def judge_dates(case, work, run, row):
    judge_generic(case, work, run, row)
    if run.code != 0:
        return
    folder = os.path.join(work, 'tree')
    st = os.stat(folder + '/sub/file')
    with isoread.Image(image_path(case, work)) as im:
        rr = {e.path: e for e in im.tree('rr')}
        jo = {e.path: e for e in im.tree('joliet')}
        iso = {e.path: e for e in im.tree('iso')}
        e = rr[b'sub/file']
        row['rr'] = ('disk %s.%09d; TF %s; record %s; ' % (
            datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=st.st_mtime_ns // 10**9),
            st.st_mtime_ns % 10**9, ' '.join('%s=%s' % kv for kv in sorted(e.times.items())), e.date)
            + row['rr'])
        j = jo.get('sub/file')
        i = iso.get(b'SUB/FILE.;1')
        row['joliet'] = 'record %s; ' % (j.date if j else '?') + row['joliet']
        row['iso'] = 'record %s' % (i.date if i else '?')
        xl, _ = xorriso_listing(image_path(case, work), work)
    p = subprocess.run(['xorriso', '-indev', image_path(case, work), '-lsdl', '/sub/file'], cwd=work,
                       env=base_env(work, {'TZ': 'UTC'}), capture_output=True)
    row['second'] = 'xorriso lsdl: ' + p.stdout.decode('utf-8', 'replace').strip().replace('\n', ' ') + \
        '; ' + row['second']


def judge_big(case, work, run, row):
    image = image_path(case, work)
    if run.code != 0:
        row['outcome'] = 'hang' if run.code == 'hang' else 'failed'
        return
    size = os.path.getsize(os.path.join(work, 'tree', 'big.bin'))
    with isoread.Image(image) as im:
        rr = {e.path: e for e in im.tree('rr')}
        jo = {e.path: e for e in im.tree('joliet')}
        iso = {e.path: e for e in im.tree('iso')}
        e, j, i = rr[b'big.bin'], jo.get('big.bin'), iso.get(b'BIG.BIN;1')
        good = sum(im.read(e, off, 16) == mark(off) for off in big_marks(size))
        zeros = im.read(e, 4 * GiB - 4096 + 16, 1024) == b'\0' * 1024 if size > 4 * GiB else True
        tokens = [] if e.size == size and good == len(big_marks(size)) and zeros else ['broken']
        row['rr'] = 'size %d; %d extents %s; flags %s; marks read back %d/%d' % (
            e.size, len(e.extents), [length for _, length in e.extents],
            '/'.join('%02x' % f for f in [e.flags]), good, len(big_marks(size)))
        row['joliet'] = 'size %d, extents %s' % (j.size, [length for _, length in j.extents]) if j else 'absent'
        row['iso'] = 'size %d, extents %s, LBAs %s' % (i.size, [length for _, length in i.extents],
                                                    [lba for lba, _ in i.extents]) if i else 'absent'
        if j is None or j.extents != e.extents:
            tokens.append('broken')
    info, _ = isoinfo_listing(image)
    xl, _ = xorriso_listing(image, work)
    cut = os.path.join(work, 'cut.bin')
    checks = []
    for off in big_marks(size):
        subprocess.run(['xorriso', '-osirrox', 'on', '-indev', image, '-extract_cut', '/big.bin', str(off), '16', cut],
                       cwd=work, env=base_env(work), capture_output=True)
        with open(cut, 'rb') as f:
            checks.append(f.read() == mark(off))
        os.unlink(cut)
    row['second'] = 'isoinfo -R size %s; xorriso lsdl size %s; xorriso -extract_cut marks %d/%d' % (
        info.get(b'big.bin', (0, '?'))[1], xl.get(b'big.bin', (0, '?'))[1], sum(checks), len(checks))
    if str(info.get(b'big.bin', (0, 0))[1]) != str(size) or xl.get(b'big.bin', (0, 0))[1] != str(size) \
            or not all(checks):
        tokens.append('disagree')
    row['outcome'] = outcome_of(tokens)


def failure(run):
    """'hang', 'crash' (a signal, which xorriso's own handler turns into exit 1), 'failed' or None."""
    if run.code == 'hang':
        return 'hang'
    if (isinstance(run.code, int) and run.code < 0) or b'UNIX-SIGNAL' in run.stderr:
        return 'crash'
    return 'failed' if run.code != 0 else None


def image_path(case, work):
    return case.output(work) if case.output else os.path.join(work, 'out.iso')


# --- one case -----------------------------------------------------------------------------

def run_case(case, keep=False):
    work = tempfile.mkdtemp(prefix='xsweep-')
    os.chmod(work, 0o755)
    row = {k: '' for k in FIELDS}
    row.update(case=case.id, family=case.family, params=case.params)
    try:
        folder = os.path.join(work, 'tree')
        os.mkdir(folder)
        os.mkdir(os.path.join(work, 'home'))
        if case.nobody:
            os.chmod(work, 0o777)
        case.make(folder, work)
        if case.setup:
            case.setup(work)
        image = image_path(case, work)
        given = case.folder(work) if case.folder else folder
        head = case.head_fn(work) if case.head_fn else case.head
        args = command(image, given, case.label, case.charset, case.extra, head, case.iso_level)
        if case.program:
            args = [case.program(work)] + args[args.index('mkisofs') + 1:]
        run = run_xorriso(args, work, case.env, case.nobody, case.timeout, case.timed, case.during)
        row['exit'] = run.code
        row['seconds'] = '%.1f' % run.seconds
        row['messages'] = messages(run.stderr, work)
        row['stdout'] = len(run.stdout)
        row['image'] = os.path.getsize(image) if os.path.exists(image) else 'none'
        try:
            failed = failure(run)
            if failed == 'crash':  # keep all it said, to show how far it went
                row['messages'] = messages(run.stderr, work, chatter=True)
            if failed and not case.judge_failures:
                row['outcome'] = failed
            else:
                (case.judge or judge_generic)(case, work, run, row)
        except (isoread.Broken, KeyError, ValueError, IndexError, OSError) as e:
            row['outcome'] = 'broken'
            row['rr'] = (row['rr'] + '; ' if row['rr'] else '') + 'judge: %s: %s' % (type(e).__name__, e)
        if keep:
            return row, run
        return row
    finally:
        if case.cleanup:
            case.cleanup(work)
        if not keep:
            subprocess.run(['chmod', '-R', 'u+rwx', work], capture_output=True)
            shutil.rmtree(work, ignore_errors=True)
        else:
            print('kept', work, file=sys.stderr)



# --- charsets, environment, output, full disk, reproducibility, progress ------------------------

CHARSETS = ['iso8859-1', 'iso8859-2', 'iso8859-3', 'iso8859-4', 'iso8859-5', 'iso8859-6', 'iso8859-7',
            'iso8859-8', 'iso8859-9', 'iso8859-10', 'iso8859-11', 'iso8859-13', 'iso8859-14', 'iso8859-15',
            'iso8859-16', 'iso-2022-JP', 'ARMSCII-8', 'TIS-620', 'MuleLao-1', 'VISCII', 'KOI8-T', 'KOI8-R',
            'KOI8-U', 'EUC-JP', 'EUC-CN', 'EUC-KR', 'CP437', 'CP737', 'CP775', 'CP850', 'CP852', 'CP855',
            'CP857', 'CP860', 'CP861', 'CP862', 'CP863', 'CP865', 'CP866', 'CP869', 'CP874', 'CP932', 'CP936',
            'CP949', 'CP950', 'CP1250', 'CP1251', 'CP1252', 'CP1253', 'CP1254', 'CP1255', 'CP1256', 'CP1257',
            'CP1258', 'UTF-8', 'iso8859-9 ', 'utf8', 'ISO-8859-1', 'cp437', 'no-such-charset']
CHARSET_NAMES = [b'plain.txt', b'\xe9t\xe9.txt', 'café.txt'.encode(), b'\x80\x9f.txt', b'\xa4\xff.txt']


def judge_names(case, work, run, row):
    """Lists the names each tree holds (for cases whose names are meant to change)."""
    if run.code != 0:
        row['outcome'] = 'hang' if run.code == 'hang' else 'failed'
        return
    with isoread.Image(image_path(case, work)) as im:
        rr = sorted(e.path for e in im.tree('rr'))
        jo = sorted(e.path for e in im.tree('joliet'))
    row['rr'] = ' '.join(escape(p) for p in rr)
    row['joliet'] = ' '.join(escape(p) for p in jo)
    disk = sorted(disk_tree(os.path.join(work, 'tree')))
    row['outcome'] = 'ok' if rr == disk and jo == [p.decode('utf-8', 'surrogateescape') for p in disk] \
        else 'changed'


def charset_cases():
    return [files_case('charset:%s' % c.replace(' ', '_'), CHARSET_NAMES,
                       params='-input-charset %r; names %s' % (c, ' '.join(escape(n) for n in CHARSET_NAMES)),
                       charset=c.encode(), judge=judge_names) for c in CHARSETS]


def write(path, text):
    with open(path, 'w') as f:
        f.write(text)


def judge_ids(case, work, run, row):
    judge_generic(case, work, run, row)
    if os.path.exists(image_path(case, work)) and run.code == 0:
        with isoread.Image(image_path(case, work)) as im:
            p = im.pvd
            row['iso'] = 'volume %r, publisher %r, application %r' % tuple(
                p[a:b].decode('latin-1').rstrip() for a, b in ((40, 72), (318, 446), (574, 702)))


def judge_md5(case, work, run, row):
    judge_generic(case, work, run, row)
    if run.code == 0:
        with open(image_path(case, work), 'rb') as f:
            data = f.read()
        row['iso'] = 'MD5 tags (libisofs_checksum_tag): %d; %d lines of output' % (
            data.count(b'libisofs_checksum_tag'), run.stderr.count(b'\n'))


def judge_dates_of_volume(case, work, run, row):
    judge_generic(case, work, run, row)
    if run.code == 0:
        with isoread.Image(image_path(case, work)) as im:
            e = [x for x in im.tree('rr') if x.path == b'file'][0]
            row['iso'] = 'PVD dates %s; file TF %s; root folder TF from .: see rr' % (
                ' '.join('%s=%s' % kv for kv in sorted(im.volume_dates().items())),
                ' '.join('%s=%s' % kv for kv in sorted(e.times.items())))


def named_copy(name):
    def program(work):
        path = os.path.join(work, 'bin', name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copy2(shutil.which('xorriso'), path)
        return path
    return program


def env_cases():
    names = ['café.txt'.encode(), '😀.txt'.encode(), b'caf\xe9.txt', '中文.txt'.encode()]
    big_file = lambda f, w: put(f, b'two-mib.bin', b'x' * (2 << 20))
    rc = lambda w: write(os.path.join(w, 'home', '.xorrisorc'), '-md5 on\n')
    mkrc = lambda w: write(os.path.join(w, '.mkisofsrc'), 'VOLI=FROM_RC\nPUBL=FROM_RC_PUB\nAPPI=FROM_RC_APP\n')
    return [
        files_case('env:lc-all-c', names, env={'LC_ALL': 'C', 'LANG': 'C'}),
        files_case('env:no-locale', names, env={'LANG': None}),
        files_case('env:lc-all-c-output-utf8', names, env={'LC_ALL': 'C', 'LANG': 'C'},
                   extra=['-output-charset', 'UTF-8']),
        Case('env:xorrisorc', '$HOME/.xorrisorc holding "-md5 on"', big_file, setup=rc, judge=judge_md5),
        Case('env:xorrisorc-no_rc', 'the same, xorriso -no_rc -as mkisofs …', big_file, setup=rc,
             head=['-no_rc'], judge=judge_md5),
        Case('env:mkisofsrc', './.mkisofsrc (the working folder) with VOLI, PUBL, APPI; -V T',
             lambda f, w: put(f, b'file'), setup=mkrc, judge=judge_ids),
        Case('env:mkisofsrc-empty-label', 'the same with -V \'\'', lambda f, w: put(f, b'file'),
             setup=mkrc, label=b'', judge=judge_ids),
        Case('env:mkisofsrc-no_rc', 'the same with -V \'\' and xorriso -no_rc', lambda f, w: put(f, b'file'),
             setup=mkrc, label=b'', head=['-no_rc'], judge=judge_ids),
        Case('env:named-mkisofs', 'a copy of xorriso named mkisofs, started without -as mkisofs, ./.mkisofsrc '
             'with VOLI, PUBL, APPI; -V T', lambda f, w: put(f, b'file'), setup=mkrc, judge=judge_ids,
             program=named_copy('mkisofs')),
        Case('env:named-xorrisofs-home', 'a copy of xorriso named xorrisofs, $HOME/.mkisofsrc with VOLI, PUBL, '
             'APPI; -V \'\'', lambda f, w: put(f, b'file'), label=b'', judge=judge_ids,
             setup=lambda w: write(os.path.join(w, 'home', '.mkisofsrc'), 'VOLI=FROM_RC\nPUBL=FROM_RC_PUB\n'),
             program=named_copy('xorrisofs')),
        Case('env:sde-text', 'SOURCE_DATE_EPOCH=abc', lambda f, w: put(f, b'file'),
             env={'SOURCE_DATE_EPOCH': 'abc'}),
        Case('env:sde-negative', 'SOURCE_DATE_EPOCH=-1', lambda f, w: put(f, b'file'),
             env={'SOURCE_DATE_EPOCH': '-1'}),
        Case('env:sde-huge', 'SOURCE_DATE_EPOCH=99999999999', lambda f, w: put(f, b'file'),
             env={'SOURCE_DATE_EPOCH': '99999999999'}, judge=judge_dates_of_volume),
        Case('env:sde-set', 'SOURCE_DATE_EPOCH=1700000000 (file dated 2020)', lambda f, w: (
             put(f, b'file'), os.utime(f + '/file', (1600000000, 1600000000))),
             env={'SOURCE_DATE_EPOCH': '1700000000'}, judge=judge_dates_of_volume),
        Case('env:sde-text-despite', 'SOURCE_DATE_EPOCH=abc, the image judged all the same',
             lambda f, w: put(f, b'file'), env={'SOURCE_DATE_EPOCH': 'abc'}, judge=judge_despite_exit,
             judge_failures=True),
    ]


def output_cases():
    def junk(w):
        with open(os.path.join(w, 'out.iso'), 'wb') as f:
            f.write(b'\xff' * (3 << 20))
    return [
        Case('output:missing-dir', '-o into a folder that does not exist', lambda f, w: put(f, b'file'),
             output=lambda w: os.path.join(w, 'no-such-dir', 'out.iso')),
        Case('output:is-dir', '-o naming an existing folder', lambda f, w: (put(f, b'file'), os.mkdir(w + '/adir')),
             output=lambda w: os.path.join(w, 'adir')),
        Case('output:existing-file', '-o over an existing 3 MiB file', lambda f, w: put(f, b'file'), setup=junk),
        Case('output:unwritable', 'as nobody, -o into a folder of root (0755)',
             lambda f, w: (put(f, b'file'), os.mkdir(w + '/ro')), nobody=True,
             output=lambda w: os.path.join(w, 'ro', 'out.iso')),
        Case('output:inside-folder', '-o inside the folder given', lambda f, w: put(f, b'file', b'x' * 100000),
             output=lambda w: os.path.join(w, 'tree', 'out.iso')),
        Case('input:missing-folder', 'the folder does not exist', lambda f, w: None,
             folder=lambda w: os.path.join(w, 'no-such-folder')),
        Case('input:file', 'a file given as the folder (with its trailing /)', lambda f, w: put(f, b'file'),
             folder=lambda w: os.path.join(w, 'tree', 'file')),
        Case('input:empty-folder', 'an empty folder', lambda f, w: None),
    ]


def mount_tmpfs(size):
    def setup(w):
        os.mkdir(os.path.join(w, 'full'))
        subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=' + size, 'xsweep', os.path.join(w, 'full')],
                       check=True)
    return setup


def umount(w):
    subprocess.run(['umount', os.path.join(w, 'full')], capture_output=True)


def judge_full(case, work, run, row):
    image = image_path(case, work)
    row['outcome'] = 'hang' if run.code == 'hang' else 'failed' if run.code != 0 else 'ok'
    if run.code == 0:
        row['outcome'] = 'broken'  # a full disk reported as success
    st = os.statvfs(os.path.dirname(image))
    row['image'] = ('left %d bytes' % os.path.getsize(image)) if os.path.exists(image) else 'none'
    row['rr'] = 'tmpfs free after: %d bytes' % (st.f_bavail * st.f_frsize)


def full_cases():
    def data(mib):
        return lambda f, w: put(f, b'random.bin', os.urandom(mib << 20))
    return [
        Case('full:1m', '4 MiB of data, the image on a tmpfs of 1 MiB', data(4), setup=mount_tmpfs('1m'),
             cleanup=umount, output=lambda w: os.path.join(w, 'full', 'out.iso'), judge=judge_full,
             judge_failures=True),
        Case('full:20m', '60 MiB of data, the image on a tmpfs of 20 MiB', data(60), setup=mount_tmpfs('20m'),
             cleanup=umount, output=lambda w: os.path.join(w, 'full', 'out.iso'), judge=judge_full,
             judge_failures=True),
        Case('full:during', 'a sparse file of 400 MiB, the image on a tmpfs of 440 MiB that another process fills '
             'once the image has 4 MiB', lambda f, w: os.truncate(put(f, b'sparse.bin', b''), 400 << 20),
             setup=mount_tmpfs('440m'), cleanup=umount, output=lambda w: os.path.join(w, 'full', 'out.iso'),
             judge=judge_full, judge_failures=True, during=fill_when_writing),
    ]


def fill_when_writing(work):
    """Fills the tmpfs once xorriso has begun to write (its free-space check passed)."""
    image = os.path.join(work, 'full', 'out.iso')
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if os.path.exists(image) and os.path.getsize(image) > (4 << 20):
            break
        time.sleep(0.005)
    with open(os.path.join(work, 'full', 'filler'), 'wb') as f:
        try:
            while True:
                f.write(b'\0' * (1 << 20))
        except OSError:
            pass


def repro_tree(f, w, reverse=False):
    names = [b'a.txt', b'b/c.txt', b'b/d/e.bin', 'é.txt'.encode(), b'z' * 120]
    for n in (reversed(names) if reverse else names):
        put(f, n)
    os.symlink(b'a.txt', f + '/link')
    for dirpath, dirnames, filenames in os.walk(f):
        for n in dirnames + filenames:
            os.utime(os.path.join(dirpath, n), (1600000000, 1600000000), follow_symlinks=False)
    os.utime(f, (1600000000, 1600000000))


def region_names(image):
    """Names the part of the image each 2 KiB block holds, to tell where two builds differ."""
    names = {b: 'system area' for b in range(16)}
    with isoread.Image(image) as im:
        for i, t in enumerate(im.descriptors):
            names[16 + i] = {1: 'PVD', 2: 'SVD (Joliet)', 255: 'VD terminator'}.get(t, 'VD %d' % t)
        for kind in ('rr', 'joliet'):
            vd = im.joliet if kind == 'joliet' else im.pvd
            for off, label in ((140, 'path table L'), (148, 'path table M')):
                lba = struct_u32(vd, off, big=(off == 148))
                names.setdefault(lba, '%s %s' % (kind, label))
            root = vd[156:190]
            for b in range(isoread.both32(root, 2), isoread.both32(root, 2) + max(1, isoread.both32(root, 10) // 2048)):
                names.setdefault(b, '%s root folder' % kind)
            for e in im.tree(kind):
                for lba, length in e.extents:
                    for b in range(lba, lba + max(1, (length + 2047) // 2048)):
                        names.setdefault(b, '%s %s %s' % (kind, 'folder' if e.is_dir else 'data of', escape(e.path)))
    return names


def struct_u32(b, off, big=False):
    import struct
    return struct.unpack_from('>I' if big else '<I', b, off)[0]


PVD_FIELDS = [(8, 'system id'), (40, 'volume id'), (72, 'unused'), (80, 'space size'), (120, 'set size'),
              (128, 'block size'), (132, 'path table size'), (140, 'path tables'), (156, 'root record'),
              (190, 'volume set id'), (318, 'publisher'), (446, 'preparer'), (574, 'application'),
              (702, 'file ids'), (813, 'creation date'), (830, 'modification date'), (847, 'expiration date'),
              (864, 'effective date'), (881, 'version'), (883, 'application use'), (1395, 'reserved')]


def describe_diff(a, b):
    """Where two images differ: blocks named by what they hold, volume descriptor fields by name."""
    if os.path.getsize(a) != os.path.getsize(b):
        return 'sizes %d and %d' % (os.path.getsize(a), os.path.getsize(b))
    names = region_names(a)
    places, count = {}, 0
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        block = 0
        while True:
            x, y = fa.read(2048), fb.read(2048)
            if not x:
                break
            if x != y:
                diff = [i for i in range(len(x)) if x[i] != y[i]]
                count += len(diff)
                name = names.get(block, 'block %d' % block)
                if name in ('PVD', 'SVD (Joliet)'):
                    fields = sorted({next(n for o, n in reversed(PVD_FIELDS) if o <= i) for i in diff})
                    name += ' (' + ', '.join(fields) + ')'
                elif 'folder' in name:
                    name = re.sub(r' folder .*', ' folders', name)
                places[name] = places.get(name, 0) + len(diff)
            block += 1
    if not places:
        return 'identical'
    return '%d bytes differ: ' % count + '; '.join('%s: %d' % kv for kv in sorted(places.items()))


def judge_repro(case, work, run, row, second=None):
    """Builds a second time after a pause (second(work) may change the folder or the options)
    and compares the two images byte for byte."""
    if run.code != 0:
        row['outcome'] = 'failed'
        return
    first = os.path.join(work, 'first.iso')
    os.rename(image_path(case, work), first)
    time.sleep(1.1)  # the clock's second must change between the two builds
    folder, env, extra = os.path.join(work, 'tree'), dict(case.env), list(case.extra)
    if case.second:
        folder, env, extra = case.second(work, folder, env, extra)
    run2 = run_xorriso(command(image_path(case, work), folder, case.label, case.charset, extra, case.head),
                       work, env, False, case.timeout)
    if run2.code != 0:
        row['outcome'] = 'failed'
        row['rr'] = 'second build exit %s' % run2.code
        return
    row['rr'] = describe_diff(first, image_path(case, work))
    with isoread.Image(first) as im:
        root = [e for e in im.tree('rr') if e.path == b'a.txt'][0]
        row['iso'] = 'PVD dates %s; a.txt TF %s' % (
            ' '.join('%s=%s' % kv for kv in sorted(im.volume_dates().items())),
            ' '.join('%s=%s' % kv for kv in sorted(root.times.items())))
    row['outcome'] = 'ok' if row['rr'] == 'identical' else 'changed'


def repro_case(cid, params, env=None, extra=(), second=None, make=repro_tree):
    c = Case(cid, params, make, env=env or {}, extra=extra, judge=judge_repro)
    c.second = second
    return c


def repro_cases():
    sde = {'SOURCE_DATE_EPOCH': '1700000000'}

    def copy(w, folder, env, extra):
        other = os.path.join(w, 'elsewhere', 'another-name')
        shutil.copytree(folder, other, symlinks=True, copy_function=shutil.copy2)
        shutil.copystat(folder, other)
        return other, env, extra

    def rebuilt(w, folder, env, extra):
        other = os.path.join(w, 'rebuilt')
        os.mkdir(other)
        repro_tree(other, w, reverse=True)
        return other, env, extra

    def touched(w, folder, env, extra):
        for dirpath, dirnames, filenames in os.walk(folder):
            for n in filenames:
                p = os.path.join(dirpath, n)
                with open(p, 'rb') as f:
                    f.read()
                os.chmod(p, 0o600)
                os.chmod(p, 0o644)
                st = os.stat(p)
                os.utime(p, ns=(st.st_atime_ns + 10**9 * 3600, st.st_mtime_ns))
        return folder, env, extra

    def tz(w, folder, env, extra):
        return folder, dict(env, TZ='Asia/Tokyo'), extra

    def other_sde(w, folder, env, extra):
        return folder, dict(env, SOURCE_DATE_EPOCH='1700000001'), extra

    md = ['--modification-date=2023111422132000']
    return [
        repro_case('repro:none', 'two builds a second apart, no SOURCE_DATE_EPOCH'),
        repro_case('repro:sde', 'two builds a second apart, SOURCE_DATE_EPOCH=1700000000', env=sde),
        repro_case('repro:sde-copy', 'the second from a copy elsewhere (new inodes, other path, same dates)',
                   env=sde, second=copy),
        repro_case('repro:sde-order', 'the second from a folder made again, its entries created in reverse order',
                   env=sde, second=rebuilt),
        repro_case('repro:sde-atime-ctime', 'the files read, chmod-ed back and forth, atime moved between builds',
                   env=sde, second=touched),
        repro_case('repro:sde-tz', 'the second build with TZ=Asia/Tokyo', env=sde, second=tz),
        repro_case('repro:sde-other', 'the second build with SOURCE_DATE_EPOCH one second later', env=sde,
                   second=other_sde),
        repro_case('repro:moddate', 'no SOURCE_DATE_EPOCH; --modification-date=2023111422132000', extra=md),
        repro_case('repro:moddate-mtime', 'no SOURCE_DATE_EPOCH; --modification-date=… --set_all_file_dates '
                   'set_to_mtime', extra=md + ['--set_all_file_dates', 'set_to_mtime']),
        repro_case('repro:moddate-mtime-copy', 'the same, the second from a copy elsewhere',
                   extra=md + ['--set_all_file_dates', 'set_to_mtime'], second=copy),
    ]


PROGRESS_RE = re.compile(rb'^xorriso : UPDATE : +([\d.]+)% done(, estimate finish (.*))?$')
ADDED_RE = re.compile(rb'^xorriso : UPDATE : +(\d+) files added in (\d+) seconds?$')


def judge_progress(case, work, run, row):
    judge_generic(case, work, run, row)
    pct = [(t, float(PROGRESS_RE.match(l).group(1)), bool(PROGRESS_RE.match(l).group(2)))
           for t, l in run.lines if PROGRESS_RE.match(l)]
    added = [(t, int(ADDED_RE.match(l).group(1))) for t, l in run.lines if ADDED_RE.match(l)]
    other = [l for t, l in run.lines if b'UPDATE' in l and not PROGRESS_RE.match(l) and not ADDED_RE.match(l)]
    gaps = [b[0] - a[0] for a, b in zip(pct, pct[1:])]
    agaps = [b[0] - a[0] for a, b in zip(added, added[1:])]
    row['rr'] = ('%d "%% done" lines (%d with an estimate), %s; gaps %s s; %d "files added" lines %s, gaps %s s; '
                 'other UPDATE lines: %s; build %.1f s' % (
                     len(pct), sum(p[2] for p in pct), ' '.join('%.2f' % p[1] for p in pct[:3] + [(0, 0, 0)] + pct[-3:]),
                     summary(gaps), len(added), ' '.join(str(a[1]) for a in added[:4]), summary(agaps),
                     ' | '.join(escape(l) for l in other[:3]), run.seconds))


def summary(values):
    if not values:
        return '-'
    v = sorted(values)
    return 'min %.2f median %.2f max %.2f' % (v[0], v[len(v) // 2], v[-1])


def progress_cases():
    def sparse(size):
        return lambda f, w: os.truncate(put(f, b'sparse.bin', b''), size)

    def many(f, w):
        for i in range(40):
            os.mkdir(os.path.join(f, 'd%02d' % i))
            for j in range(1000):
                os.close(os.open(os.path.join(f, 'd%02d' % i, 'f%04d' % j), os.O_CREAT | os.O_WRONLY, 0o644))
    c = [Case('progress:2g', 'a sparse file of 2 GiB', sparse(2 * GiB), heavy=True, timeout=HEAVY_TIMEOUT),
         Case('progress:2g-gui', 'a sparse file of 2 GiB, with -gui', sparse(2 * GiB), extra=['-gui'],
              heavy=True, timeout=HEAVY_TIMEOUT),
         Case('progress:40000-files', '40,000 empty files in 40 folders', many, heavy=True, timeout=HEAVY_TIMEOUT)]
    for case in c:
        case.timed = True
        case.judge = judge_progress
    return c


def stability_cases():
    """The same ordinary folder built again and again: an intermittent crash shows here."""
    def make(f, w):
        for n in (b'a.txt', b'sub/b.txt', b'...', 'é.txt'.encode(), b'x' * 120):
            put(f, n)
        os.symlink(b'a.txt', f + '/link')
    return [Case('stability:%d' % i, 'the same small folder (files, a folder, a link, "...", a long name), '
                 'build %d' % i, make) for i in range(40)]


def all_cases():
    cases = (name_cases() + link_cases() + depth_cases() + label_cases() + special_cases() + date_cases()
             + unreadable_cases() + charset_cases() + env_cases() + output_cases() + full_cases()
             + repro_cases() + stability_cases() + progress_cases() + big_cases())
    ids = [c.id for c in cases]
    assert len(ids) == len(set(ids)), [i for i in ids if ids.count(i) > 1]
    return cases


def row_of(case_id):
    return run_case(next(c for c in all_cases() if c.id == case_id))


def stress(count, keep_dir, with_link):
    """Builds one small folder count times, two at a time, and keeps the whole output of
    every build that does not end with exit 0 in keep_dir; prints the tally."""
    os.makedirs(keep_dir, exist_ok=True)
    with Pool(2) as pool:
        results = pool.starmap(stress_build, [(i, keep_dir, with_link) for i in range(count)])
    tally = {}
    for code in results:
        tally[code] = tally.get(code, 0) + 1
    print('builds %d, exit codes %s' % (count, tally))


def stress_build(i, keep_dir, with_link):
    work = tempfile.mkdtemp(prefix='xstress-')
    try:
        os.chmod(work, 0o755)
        folder = os.path.join(work, 'tree')
        os.mkdir(folder)
        os.mkdir(os.path.join(work, 'home'))
        for n in (b'a.txt', b'...', b'x' * 120, b'sub/b.txt'):
            put(folder, n)
        if with_link:
            name, target = random_link(53)
            os.symlink(target, os.path.join(folder.encode(), name))
        run = run_xorriso(command(os.path.join(work, 'out.iso'), folder), work)
        if run.code != 0:
            with open(os.path.join(keep_dir, 'build-%d.txt' % i), 'wb') as f:
                f.write(b'exit %s, image %s\n' % (str(run.code).encode(), str(
                    os.path.getsize(os.path.join(work, 'out.iso')) if os.path.exists(
                        os.path.join(work, 'out.iso')) else 'none').encode()) + run.stderr)
        return run.code
    finally:
        shutil.rmtree(work, ignore_errors=True)


def update(path, wanted):
    """Runs the cases whose id is or begins with one of wanted again and puts their rows into
    the CSV at path, in case order (rows of cases no longer defined are kept at the end)."""
    with open(path, newline='') as f:
        rows = {r['case']: r for r in csv.DictReader(f)}
    ids = [c.id for c in all_cases()]
    for cid in ids:
        if any(cid == w or (w.endswith(':') and cid.startswith(w)) for w in wanted):
            rows[cid] = row_of(cid)
            print(cid, rows[cid]['outcome'], file=sys.stderr)
    with open(path, 'w', newline='') as f:
        writer = csv.DictWriter(f, FIELDS)
        writer.writeheader()
        for cid in ids + [c for c in rows if c not in ids]:
            if cid in rows:
                writer.writerow(rows[cid])


COMPARED = ['exit', 'outcome', 'rr', 'joliet', 'iso', 'second', 'messages', 'image']


def comparable(text):
    """A result without what changes from run to run on any version: the dates of the run
    (attribute and access times, this decade), free space, the version in the banner."""
    text = re.sub(r'20[2-3]\d-\d\d-\d\d \d\d:\d\d:\d\d', 'NOW', text)
    text = re.sub(r'N free|\d+(\.\d+)?[kmg] free', 'N free', text)
    return re.sub(r'xorriso \d+\.\d+\.\d+(\.pl\d+)? :', 'xorriso V :', text)


def compare(path_a, path_b):
    """Prints each case whose comparable results differ between the two CSVs, column by column."""
    def load(path):
        with open(path, newline='') as f:
            return {r['case']: r for r in csv.DictReader(f)}
    a, b = load(path_a), load(path_b)
    differing = 0
    for cid in list(a) + [c for c in b if c not in a]:
        if cid not in a or cid not in b:
            print('%s: only in %s' % (cid, path_a if cid in a else path_b))
            continue
        columns = [c for c in COMPARED if comparable(a[cid][c]) != comparable(b[cid][c])]
        if columns:
            differing += 1
            print('%s (%s)' % (cid, a[cid]['params']))
            for c in columns:
                print('  %s\n    A: %s\n    B: %s' % (c, a[cid][c], b[cid][c]))
    print('%d of %d cases differ' % (differing, len(a)), file=sys.stderr)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == 'compare':
        compare(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) == 2 and sys.argv[1] == 'list':
        for c in all_cases():
            print(c.id, '\t', c.params)
        return
    if len(sys.argv) == 3 and sys.argv[1] == 'case':
        case = next((c for c in all_cases() if c.id == sys.argv[2]), None)
        if case is None:
            sys.exit('no case %s' % sys.argv[2])
        row, run = run_case(case, keep=True)
        sys.stdout.buffer.write(run.stderr)
        for k in FIELDS:
            print('%-9s %s' % (k, row[k]))
        return
    if len(sys.argv) in (4, 5) and sys.argv[1] == 'stress':
        stress(int(sys.argv[2]), sys.argv[3], len(sys.argv) == 5 and sys.argv[4] == 'link')
        return
    if len(sys.argv) >= 4 and sys.argv[1] == 'update':
        update(sys.argv[2], sys.argv[3:])
        return
    if len(sys.argv) != 3 or sys.argv[1] != 'run':
        sys.exit(__doc__)
    if os.geteuid() != 0:
        sys.exit('sweep.py must run as root')
    cases = all_cases()
    light = [c.id for c in cases if not c.heavy]
    heavy = [c.id for c in cases if c.heavy]
    start = time.monotonic()
    with open(sys.argv[2], 'w', newline='') as out:
        writer = csv.DictWriter(out, FIELDS)
        writer.writeheader()
        with Pool(2) as pool:
            for result in pool.imap(row_of, light, chunksize=2):
                writer.writerow(result)
                out.flush()
        for cid in heavy:
            writer.writerow(row_of(cid))
            out.flush()
    print('%d cases in %.0f s' % (len(cases), time.monotonic() - start), file=sys.stderr)


if __name__ == '__main__':
    main()
