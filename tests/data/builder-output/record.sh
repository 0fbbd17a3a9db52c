#!/usr/bin/env bash
# Records the builder's merged output for the transcripts beside this script. Run as root:
# some fixtures need the unprivileged user "nobody" or a small tmpfs.
# The builder runs from /tmp/tavrenix-Ab12Cd, a directory named like the program's private
# payload directory, with that directory first on LD_LIBRARY_PATH, as the program runs it.
set -euo pipefail
cd "$(dirname "$0")"

[[ $(id -u) == 0 ]] || { echo "record.sh must run as root" >&2; exit 1; }

payload=/tmp/tavrenix-Ab12Cd
fixtures=/tmp/tavrenix-recording
mkdir -m 0700 "$payload" "$fixtures"
cleanup() {
    mountpoint -q "$fixtures/full" && umount "$fixtures/full"
    chmod -R u+rwx "$fixtures" 2>/dev/null || true
    rm -rf "$payload" "$fixtures"
}
trap cleanup EXIT
cp /usr/bin/genisoimage "$payload/mkisofs"
chmod 0755 "$fixtures"
mkdir -m 0777 "$fixtures/out"
mkdir -m 0755 "$fixtures/home"

# record NAME [USER-PREFIX...] -- BUILDER-ARGUMENTS...: runs the builder from the payload
# directory, standard output and error merged, and keeps the bytes and the exit code.
record() {
    local name=$1
    shift
    local prefix=()
    while [[ $1 != -- ]]; do prefix+=("$1"); shift; done
    shift
    local code=0
    (cd "$payload" && env HOME="$fixtures/home" LD_LIBRARY_PATH="$payload" \
        "${prefix[@]}" "$payload/mkisofs" "$@") >"$name.txt" 2>&1 || code=$?
    echo "$name.txt: exit code $code"
}

options() { echo -J -joliet-long -jcharset "$1" -l -r -V "$2" -o "$3"; }

# A success with several percentage lines.
mkdir -p "$fixtures/success/docs"
head -c 62914560 /dev/urandom >"$fixtures/success/random.bin"
echo "read me" >"$fixtures/success/docs/readme.txt"
record success -- $(options UTF-8 Success "$fixtures/out/success.iso") "$fixtures/success/"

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
record skipped setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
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
record file-too-large -- $(options UTF-8 Huge "$fixtures/out/huge.iso") "$fixtures/huge/"

mkdir "$fixtures/latin1"
touch "$fixtures/latin1/$(printf 'caf\xe9.txt')"
record charset -- $(options UTF-8 Latin1 "$fixtures/out/latin1.iso") "$fixtures/latin1/"

mkdir "$fixtures/collision"
stem=$(printf 'n%.0s' $(seq 103))
for tail in a b c; do touch "$fixtures/collision/${stem}${tail}-tail.txt"; done
record joliet-collision -- $(options UTF-8 Collision "$fixtures/out/collision.iso") \
    "$fixtures/collision/"

record unknown-charset -- $(options MuleLao-1 Unknown "$fixtures/out/unknown.iso") \
    "$fixtures/success/"

mkdir "$fixtures/full"
mount -t tmpfs -o size=20m tavrenix-recording "$fixtures/full"
record disk-full -- $(options UTF-8 Full "$fixtures/full/full.iso") "$fixtures/success/"

# A damaged library in the payload: the dynamic loader names the builder by its full path.
head -c 100 /usr/lib/x86_64-linux-gnu/libmagic.so.1 >"$payload/libmagic.so.1"
record loader-error -- $(options UTF-8 Loader "$fixtures/out/loader.iso") "$fixtures/success/"
