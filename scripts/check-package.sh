#!/usr/bin/env bash
# Builds the Debian package and checks it: what it holds, lintian, the desktop entry, the
# AppStream metainfo, and a run of the packaged executable from an unpacked copy:
#   scripts/check-package.sh [build-dir]        (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

package=$(scripts/package.sh "$@")
echo "== Package: $package"
dpkg-deb --info "$package"

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

fields=$(dpkg-deb --field "$package" Package Version Architecture Section Maintainer Depends)
echo "$fields"
[[ $(basename "$package") == tavrenix_$(dpkg-deb --field "$package" Version)_$(dpkg-deb --field "$package" Architecture).deb ]] ||
    fail "the file name is not tavrenix_<version>_<architecture>.deb"
for dependency in qt6-translations-l10n fonts-liberation libqt6widgets6 libqt6dbus6; do
    grep -q "^Depends:.*\b$dependency\b" <<<"$fields" || fail "Depends lacks $dependency"
done

# The embedded libraries' packages, as dpkg names them on this release (libisoburn1 on Debian
# 12, libisoburn1t64 on Debian 13 and later): the package holds their copyright texts under
# those names.
library_packages=()
for library in libisoburn.so.1 libisofs.so.6 libburn.so.4; do
    owner=$(dpkg-query --search "*/$library" 2>/dev/null | head -n 1 | cut -d: -f1)
    if [[ -n $owner ]]; then
        library_packages+=("$owner")
    else
        fail "no installed package holds $library"
    fi
done

contents=$(dpkg-deb --contents "$package" | awk '{print $NF}')
for expected in \
    ./usr/bin/tavrenix \
    ./usr/share/applications/example.ostrawel.Tavrenix.desktop \
    ./usr/share/metainfo/example.ostrawel.Tavrenix.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/tavrenix.svg \
    ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/tavrenix.png \
    ./usr/share/man/man1/tavrenix.1.gz \
    ./usr/share/man/fr/man1/tavrenix.1.gz \
    ./usr/share/doc/tavrenix/copyright \
    ./usr/share/doc/tavrenix/copyright.genisoimage \
    ./usr/share/doc/tavrenix/copyright.xorriso \
    "${library_packages[@]/#/./usr/share/doc/tavrenix/copyright.}" \
    ./usr/share/doc/tavrenix/changelog.gz \
    ./usr/share/doc/tavrenix/build-report.md \
    ./usr/share/lintian/overrides/tavrenix; do
    grep -qxF "$expected" <<<"$contents" || fail "the package lacks $expected"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"

echo "== Icons"
for size in 16 24 32 48 64 128 256; do
    file "$root/usr/share/icons/hicolor/${size}x$size/apps/tavrenix.png" |
        grep -q "PNG image data, $size x $size" || fail "the ${size}x$size icon has another size"
done

echo "== Copyright"
for embedded in genisoimage xorriso "${library_packages[@]}"; do
    cmp "$root/usr/share/doc/tavrenix/copyright.$embedded" "/usr/share/doc/$embedded/copyright" ||
        fail "the copyright text of $embedded differs from Debian's"
done
grep -q '^License: GPL-2+$' "$root/usr/share/doc/tavrenix/copyright" ||
    fail "the copyright file does not state GPL-2+"

echo "== lintian"
lintian --info --fail-on error,warning "$package" || fail "lintian"

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/example.ostrawel.Tavrenix.desktop" ||
    fail "desktop-file-validate"

echo "== appstreamcli validate"
# Hints and pedantic notes are shown; errors and warnings fail.
appstreamcli validate --no-net --explain \
    "$root/usr/share/metainfo/example.ostrawel.Tavrenix.metainfo.xml" | tee "$root/appstream.log" ||
    fail "appstreamcli validate"
if grep -qE '^[EW]: ' "$root/appstream.log"; then fail "appstreamcli reports errors or warnings"; fi

echo "== Manual pages"
for page in man/man1/tavrenix.1.gz man/fr/man1/tavrenix.1.gz; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/$page" \
        >/dev/null 2>"$root/man.log" || fail "man $page"
    if [[ -s $root/man.log ]]; then
        cat "$root/man.log"
        fail "the manual page $page has warnings"
    fi
done

echo "== Packaged executable, without a display"
version=$(dpkg-deb --field "$package" Version)
run() { # [--locale LOCALE] [arguments...]: the packaged executable, without a display
    local locale=C.UTF-8
    if [[ ${1:-} == --locale ]]; then
        locale=$2
        shift 2
    fi
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANGUAGE= LC_ALL="$locale" \
        "$root/usr/bin/tavrenix" "$@"
}
output=$(run --version) || fail "--version exited $?"
[[ $output == "tavrenix $version" ]] || fail "--version printed: $output"
output=$(run --help) || fail "--help exited $?"
grep -q '^Usage: tavrenix \[options\] \[folder\]$' <<<"$output" || fail "--help printed: $output"
# The catalogues are embedded: French for a French user.
output=$(run --locale fr_FR.UTF-8 --help) || fail "--help in French exited $?"
grep -q '^Utilisation.*: tavrenix \[options\] \[dossier\]$' <<<"$output" ||
    fail "--help in French printed: $output"
status=0
run --no-such-option 2>/dev/null || status=$?
[[ $status == 2 ]] || fail "an unknown option exited $status instead of 2"
# Both builders are embedded, and --builder knows them.
# (Qt wraps the option's text: read as one line.)
grep -q '(embedded: genisoimage, xorriso)' <<<"$(run --help | tr -s ' \n' ' ')" ||
    fail "--help does not name both embedded builders"
status=0
run --builder mkisofs 2>/dev/null || status=$?
[[ $status == 2 ]] || fail "an unknown builder exited $status instead of 2"

if ((failures)); then
    echo "== $failures package checks failed" >&2
    exit 1
fi
echo "== Package checks passed"
