#!/usr/bin/env bash
# Records the builders' merged output for the transcripts beside this script. Run as root:
# some fixtures need the unprivileged user "nobody" or a small tmpfs.
#   record.sh [all|genisoimage|xorriso]    (default all)
# Each builder runs from /tmp/tavrenix-Ab12Cd, a directory named like the program's private
# payload directory, with that directory first on LD_LIBRARY_PATH, as the program runs it.
set -euo pipefail
cd "$(dirname "$0")"
which=${1:-all}
[[ $which == all || $which == genisoimage || $which == xorriso ]] || {
    echo "usage: record.sh [all|genisoimage|xorriso]" >&2
    exit 2
}

[[ $(id -u) == 0 ]] || { echo "record.sh must run as root" >&2; exit 1; }

payload=/tmp/tavrenix-Ab12Cd
fixtures=/tmp/tavrenix-recording
mkdir -m 0700 "$payload" "$fixtures"
cleanup() {
    for m in full xfull xfull-during; do
        mountpoint -q "$fixtures/$m" && umount "$fixtures/$m"
    done
    chmod -R u+rwx "$fixtures" 2>/dev/null || true
    rm -rf "$payload" "$fixtures"
}
trap cleanup EXIT
cp /usr/bin/genisoimage "$payload/mkisofs"
cp /usr/bin/xorriso "$payload/xorriso"
chmod 0755 "$fixtures"
mkdir -m 0777 "$fixtures/out"
mkdir -m 0755 "$fixtures/home"

# record NAME [USER-PREFIX...] -- BUILDER-ARGUMENTS...: runs the builder from the payload
# directory, standard output and error merged, and keeps the bytes and the exit code. The
# builder is genisoimage (named mkisofs), or xorriso for a NAME beginning with "xorriso-".
record() {
    local name=$1
    shift
    local prefix=()
    while [[ $1 != -- ]]; do prefix+=("$1"); shift; done
    shift
    local builder=$payload/mkisofs
    [[ $name == xorriso-* ]] && builder=$payload/xorriso
    local code=0
    (cd "$payload" && env HOME="$fixtures/home" LD_LIBRARY_PATH="$payload" TZ=UTC \
        "${prefix[@]}" "$builder" "$@") >"$name.txt" 2>&1 || code=$?
    # A web address in a builder's hint is kept to its site: the page it names is no input.
    sed -i -E 's#(https?://[^/ ]+)/[^ ]*#\1/…#g' "$name.txt"
    echo "$name.txt: exit code $code"
}

want() { [[ $which == all || $which == "$1" ]]; }
options() { echo -J -joliet-long -jcharset "$1" -l -r -V "$2" -o "$3"; }
# xorriso's mkisofs emulation: no -jcharset, -input-charset instead, and -iso-level 3 for
# files of 4 GiB or more.
xoptions() { echo -as mkisofs -J -joliet-long -input-charset UTF-8 -l -r -iso-level 3 -V "$1" -o "$2"; }

# A success with several percentage lines.
mkdir -p "$fixtures/success/docs"
head -c 62914560 /dev/urandom >"$fixtures/success/random.bin"
echo "read me" >"$fixtures/success/docs/readme.txt"
want genisoimage && record success -- $(options UTF-8 Success "$fixtures/out/success.iso") "$fixtures/success/"

# A success that leaves out what user nobody cannot read: a file, a file in a subfolder,
# a file with a blank and accents, a folder it cannot open, and a folder it can list but
# not enter.
s=$fixtures/skipped
mkdir -p "$s/locked" "$s/sub" "$s/listed only"
echo a >"$s/readable.txt"
echo b >"$s/secret.txt"
echo c >"$s/sub/hidden.txt"
echo d >"$s/locked/inner.txt"
echo e >"$s/été privé.txt"
echo f >"$s/listed only/f.txt"
chmod 000 "$s/secret.txt" "$s/sub/hidden.txt" "$s/été privé.txt" "$s/locked"
chmod 444 "$s/listed only"
chown -R nobody:nogroup "$payload"
want genisoimage && record skipped setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    $(options UTF-8 Skipped "$fixtures/out/skipped.iso") "$s/"
chown -R root:root "$payload"

# A success whose long names clash once cut to ISO 9660's 31 characters: the builder reports
# the short name it gave each, files and a folder, at the top and below.
n=$fixtures/short-names
mkdir -p "$n/google-cloud-cli-app-engine-python-extras" "$n/google-cloud-cli-app-engine-python" \
    "$n/sub"
for tail in go java php python; do touch "$n/google-cloud-cli-app-engine-$tail.txt"; done
for tail in a b c; do touch "$n/sub/abcdefghijklmnopqrstuvwxyz0123456789-$tail"; done
record short-names -- $(options UTF-8 Short "$fixtures/out/short-names.iso") "$n/"

# Aborts.
mkdir "$fixtures/huge"
truncate -s 4G "$fixtures/huge/sparse.bin"
want genisoimage && record file-too-large -- $(options UTF-8 Huge "$fixtures/out/huge.iso") "$fixtures/huge/"

mkdir "$fixtures/latin1"
touch "$fixtures/latin1/$(printf 'caf\xe9.txt')"
want genisoimage && record charset -- $(options UTF-8 Latin1 "$fixtures/out/latin1.iso") "$fixtures/latin1/"

mkdir "$fixtures/collision"
stem=$(printf 'n%.0s' $(seq 103))
for tail in a b c; do touch "$fixtures/collision/${stem}${tail}-tail.txt"; done
want genisoimage && record joliet-collision -- $(options UTF-8 Collision "$fixtures/out/collision.iso") \
    "$fixtures/collision/"

want genisoimage && record unknown-charset -- $(options MuleLao-1 Unknown "$fixtures/out/unknown.iso") \
    "$fixtures/success/"

mkdir "$fixtures/full"
mount -t tmpfs -o size=20m tavrenix-recording "$fixtures/full"
want genisoimage && record disk-full -- $(options UTF-8 Full "$fixtures/full/full.iso") "$fixtures/success/"

# A damaged library in the payload: the dynamic loader names the builder by its full path.
head -c 100 /usr/lib/x86_64-linux-gnu/libmagic.so.1 >"$payload/libmagic.so.1"
want genisoimage && record loader-error -- $(options UTF-8 Loader "$fixtures/out/loader.iso") "$fixtures/success/"
rm "$payload/libmagic.so.1"

# --- xorriso 1.5.4 (Debian 12), run as xorriso -as mkisofs -------------------------------------
want xorriso || exit 0
rm -f xorriso-link-piece.txt xorriso-link-piece-abort.txt

# A success long enough for several progress lines (one a second): a sparse file of 2 GiB.
x=$fixtures/xsuccess
mkdir -p "$x/docs"
truncate -s 2G "$x/big.bin"
echo "read me" >"$x/docs/readme.txt"
record xorriso-success -- $(xoptions Success "$fixtures/out/xsuccess.iso") "$x/"
rm -f "$fixtures/out/xsuccess.iso"

# A success with warnings: a link, a FIFO and a name beyond U+FFFF, none of them put in the
# Joliet tree as they are.
x=$fixtures/xwarnings
mkdir -p "$x"
echo a >"$x/a.txt"
ln -s a.txt "$x/link"
mkfifo "$x/fifo"
echo e >"$x/smile 😀.txt"
record xorriso-warnings -- $(xoptions Warnings "$fixtures/out/xwarnings.iso") "$x/"

# The output's folder does not exist.
record xorriso-no-output-folder -- $(xoptions Missing "$fixtures/no-such-folder/out.iso") \
    "$fixtures/xwarnings/"

# Entries user nobody cannot read (the fixture of skipped.txt): xorriso ends at the first.
chown -R nobody:nogroup "$payload"
record xorriso-unreadable setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    $(xoptions Unreadable "$fixtures/out/xunreadable.iso") "$s/"
# The same, each of them left out by path ahead of the mkisofs emulation.
record xorriso-unreadable-left-out setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    -disk_pattern off -not_paths "$s/secret.txt" "$s/sub/hidden.txt" "$s/été privé.txt" \
    "$s/locked" "$s/listed only" -- $(xoptions LeftOut "$fixtures/out/xleftout.iso") "$s/"
chown -R root:root "$payload"

# A link whose target has a piece of 256 bytes. xorriso either refuses it or dies of heap
# corruption, depending on the lengths of the paths it is given (the folder's, the image's):
# the folder's name grows a byte at a time until both endings are recorded.
piece=$(printf 'p%.0s' $(seq 256))
stem=xl
for _ in $(seq 48); do
    [[ -f xorriso-link-piece.txt && -f xorriso-link-piece-abort.txt ]] && break
    stem+=x
    mkdir "$fixtures/$stem"
    ln -s "$piece" "$fixtures/$stem/link"
    record xorriso-link-piece-try -- $(xoptions Piece "$fixtures/out/xpiece.iso") "$fixtures/$stem/" >/dev/null
    if grep -q '^UNIX-SIGNAL' xorriso-link-piece-try.txt; then
        [[ -f xorriso-link-piece-abort.txt ]] || cp xorriso-link-piece-try.txt xorriso-link-piece-abort.txt
    elif grep -q 'Rock Ridge leaf name too long' xorriso-link-piece-try.txt; then
        [[ -f xorriso-link-piece.txt ]] || cp xorriso-link-piece-try.txt xorriso-link-piece.txt
    fi
    rm -f xorriso-link-piece-try.txt
done
echo "xorriso-link-piece.txt, xorriso-link-piece-abort.txt: folder names up to $stem"

# A link target of 1,024 bytes (pieces of 100).
mkdir "$fixtures/xlinklong"
ln -s "$(python3 -c "print('/'.join(['q' * 100] * 11)[:1024])")" "$fixtures/xlinklong/link"
record xorriso-link-too-long -- $(xoptions Long "$fixtures/out/xlong.iso") "$fixtures/xlinklong/"

# A label of 33 bytes.
record xorriso-label-too-long -- $(xoptions LabelOfThirtyThreeBytes_123456789 \
    "$fixtures/out/xlabel.iso") "$fixtures/xwarnings/"

# A malformed SOURCE_DATE_EPOCH inherited from the environment: exit 32, image written.
record xorriso-source-date-malformed env SOURCE_DATE_EPOCH=yesterday -- \
    $(xoptions Epoch "$fixtures/out/xepoch.iso") "$fixtures/xwarnings/"

# A full disk: xorriso compares the image size with the free space before it writes...
mkdir "$fixtures/xfull"
mount -t tmpfs -o size=20m tavrenix-recording "$fixtures/xfull"
record xorriso-disk-full -- $(xoptions Full "$fixtures/xfull/full.iso") "$fixtures/success/"

# ...and when the space goes while it writes (another process fills the disk once the image
# has 4 MiB), it stops with a write error and leaves the partial image.
mkdir "$fixtures/xfull-during" "$fixtures/xduring"
truncate -s 400M "$fixtures/xduring/sparse.bin"
mount -t tmpfs -o size=440m tavrenix-recording "$fixtures/xfull-during"
(
    image=$fixtures/xfull-during/full.iso
    for _ in $(seq 6000); do
        [[ -f $image && $(stat -c %s "$image") -gt 4194304 ]] && break
        sleep 0.01
    done
    dd if=/dev/zero of="$fixtures/xfull-during/filler" bs=1M status=none 2>/dev/null || true
) &
filler=$!
record xorriso-disk-full-during -- $(xoptions Full "$fixtures/xfull-during/full.iso") "$fixtures/xduring/"
wait "$filler" || true
echo "xorriso-disk-full-during.txt: partial image left: $(stat -c %s "$fixtures/xfull-during/full.iso") bytes"
