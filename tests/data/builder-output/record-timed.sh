#!/usr/bin/env bash
# Records timed transcripts of both builders beside this script (timed-*.txt): each line of the
# builder's merged output preceded by the milliseconds since the builder started and one space.
# The builders run as Tavrenix runs them (see README.md): xorriso on 1 GiB of random bytes in 64
# files and on one sparse file of 5 GiB, genisoimage on 3 GiB of sparse files; the images are
# written in full, so the output folder needs room for 5 GiB.
#   record-timed.sh [OUTPUT-FOLDER]
set -euo pipefail
cd "$(dirname "$0")"

output=${1:-/tmp}
payload=/tmp/tavrenix-Ab12Cd
fixtures=/tmp/tavrenix-recording
mkdir -m 0700 "$payload" "$fixtures"
cleanup() { rm -rf "$payload" "$fixtures" "$output/tavrenix-timed.iso"; }
trap cleanup EXIT
cp /usr/bin/xorriso "$payload/xorriso"
command -v genisoimage >/dev/null && cp "$(command -v genisoimage)" "$payload/mkisofs"
mkdir -m 0755 "$fixtures/home"

# A folder of COUNT sparse files of SIZE each.
sparse_folder() {
    mkdir -p "$fixtures/$1"
    for ((i = 0; i < $2; i++)); do truncate -s "$3" "$fixtures/$1/file-$i.bin"; done
}

# A folder of COUNT files of MIB mebibytes of random bytes each, in the page cache once written.
random_folder() {
    mkdir -p "$fixtures/$1"
    for ((i = 0; i < $2; i++)); do
        head -c "$(($3 * 1048576))" /dev/urandom >"$fixtures/$1/file-$i.bin"
    done
}

# timed NAME COMMAND...: the command's merged output, each line stamped as it arrives (by a
# reader that costs the builder less than a shell loop would).
stamp='
import sys, time
start = float(sys.argv[1])
for line in iter(sys.stdin.buffer.readline, b""):
    sys.stdout.buffer.write(b"%d " % ((time.time() - start) * 1000) + line)
'
timed() {
    local name=$1
    shift
    local start=$EPOCHREALTIME
    (cd "$payload" && env HOME="$fixtures/home" TZ=UTC LD_LIBRARY_PATH="$payload" "$@" 2>&1) |
        python3 -c "$stamp" "$start" >"timed-$name.txt"
    echo "timed-$name.txt: ${PIPESTATUS[0]}"
}

xorriso_options() { echo -as mkisofs -J -joliet-long -input-charset UTF-8 -l -r -iso-level 3; }
mkisofs_options() { echo -J -joliet-long -jcharset UTF-8 -l -r; }

random_folder 1gib 64 16
sparse_folder 5gib 1 5G
sparse_folder 3gib 48 64M

timed xorriso-1gib "$payload/xorriso" $(xorriso_options) -V Timed -o "$output/tavrenix-timed.iso" "$fixtures/1gib/"
timed xorriso-5gib "$payload/xorriso" $(xorriso_options) -V Timed -o "$output/tavrenix-timed.iso" "$fixtures/5gib/"
if [[ -x $payload/mkisofs ]]; then
    timed genisoimage-3gib "$payload/mkisofs" $(mkisofs_options) -V Timed -o "$output/tavrenix-timed.iso" "$fixtures/3gib/"
fi
