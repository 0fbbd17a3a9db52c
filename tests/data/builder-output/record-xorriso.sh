#!/usr/bin/env bash
# Records xorriso's merged output for xorriso-links.txt, xorriso-links-many.txt and
# xorriso-long-link-part.txt beside this script (record.sh records the other xorriso-*.txt transcripts), run as Tavrenix runs
# it: "xorriso -as mkisofs" from /tmp/tavrenix-Ab12Cd, that directory first on LD_LIBRARY_PATH.
set -euo pipefail
cd "$(dirname "$0")"

[[ $(id -u) == 0 ]] || { echo "record-xorriso.sh must run as root" >&2; exit 1; }

payload=/tmp/tavrenix-Ab12Cd
fixtures=/tmp/tavrenix-recording
mkdir -m 0700 "$payload" "$fixtures"
cleanup() {
    chmod -R u+rwx "$fixtures" 2>/dev/null || true
    rm -rf "$payload" "$fixtures"
}
trap cleanup EXIT
cp /usr/bin/xorriso "$payload/xorriso"
chmod 0755 "$fixtures" "$payload"
mkdir -m 0777 "$fixtures/out"
mkdir -m 0755 "$fixtures/home"

# record NAME [USER-PREFIX...] -- BUILDER-ARGUMENTS...
record() {
    local name=$1
    shift
    local prefix=()
    while [[ $1 != -- ]]; do prefix+=("$1"); shift; done
    shift
    local code=0
    (cd "$payload" && env HOME="$fixtures/home" LD_LIBRARY_PATH="$payload" \
        "${prefix[@]}" "$payload/xorriso" -as mkisofs "$@") >"xorriso-$name.txt" 2>&1 || code=$?
    echo "xorriso-$name.txt: exit code $code"
}

options() { echo -J -joliet-long -input-charset "$1" -l -r -iso-level 3 -V "$2" -o "$3"; }

# A success with two links, which stay out of the Joliet tree (a warning each).
mkdir -p "$fixtures/links"
echo a >"$fixtures/links/a.txt"
ln -s a.txt "$fixtures/links/to-a"
ln -s /nowhere "$fixtures/links/broken"
record links -- $(options UTF-8 Links "$fixtures/out/links.iso") "$fixtures/links/"

# Three links and three FIFOs: from 1.5.6 on, xorriso names the first of each kind left out of
# the Joliet tree, then sums up the others.
mkdir -p "$fixtures/links-many"
echo a >"$fixtures/links-many/a.txt"
for n in 1 2 3; do
    ln -s a.txt "$fixtures/links-many/link-$n"
    mkfifo "$fixtures/links-many/fifo-$n"
done
record links-many -- $(options UTF-8 LinksMany "$fixtures/out/links-many.iso") "$fixtures/links-many/"

# A failure on a link whose target has a part of 300 bytes.
mkdir -p "$fixtures/long-link"
ln -s "$(printf 'n%.0s' $(seq 300))" "$fixtures/long-link/long"
record long-link-part -- $(options UTF-8 LongLink "$fixtures/out/long.iso") "$fixtures/long-link/"

# xorriso 1.5.4 misplaces the Rock Ridge continuation area of a folder holding many long link
# targets (17 of 210 bytes beside a file of 25 MB): it says the image is damaged, exit 32.
mkdir -p "$fixtures/damaged"
head -c 25000000 /dev/zero >"$fixtures/damaged/data.bin"
for i in $(seq 0 16); do ln -s "$(printf 't%.0s' $(seq 210))" "$fixtures/damaged/l$i"; done
record damaged-tree -- $(options UTF-8 Damaged "$fixtures/out/damaged.iso") "$fixtures/damaged/"
