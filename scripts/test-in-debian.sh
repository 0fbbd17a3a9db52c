#!/usr/bin/env bash
# Proves the README's test command and the package on a fresh Debian release:
#   scripts/test-in-debian.sh RELEASE        (bookworm, trixie, forky, testing, sid...)
# As root, without a display: makes a minimal root of RELEASE with debootstrap from the archive
# that this machine's apt uses, copies a clean checkout of HEAD into it, runs there
# `scripts/test.sh --package-configuration-only` and `scripts/check-package.sh build-tests`,
# then installs the package made there with apt into a second fresh root of RELEASE, one with
# no image builder, and runs it. Everything it made is unmounted and removed at the end, also
# when a step fails or the script is interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:?usage: scripts/test-in-debian.sh RELEASE}
if ((EUID != 0)); then
    echo "test-in-debian.sh: debootstrap and chroot need root" >&2
    exit 1
fi

# The first Debian archive (not the security one) that apt here reads, in either format.
archive_mirror() {
    local mirror
    mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' | grep -v -- '-security' | head -n 1)
    if [[ -z $mirror ]]; then
        mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' |
            grep -v -- '-security' | head -n 1)
    fi
    echo "${mirror:-http://deb.debian.org/debian}"
}

if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
fi
mirror=$(archive_mirror)
# An older debootstrap lacks the newest releases' scripts; they are made as sid is.
script=/usr/share/debootstrap/scripts/$release
[[ -e $script ]] || script=/usr/share/debootstrap/scripts/sid

work=$(mktemp -d /var/tmp/tavrenix-debian-XXXXXX)
build_root=$work/build
install_root=$work/install
step_pid=

mounts_under() { # the mount points below a root, deepest first
    awk -v root="$1/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts | sort -r
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [[ -n $step_pid ]] && kill -0 "$step_pid" 2>/dev/null; then
        kill -TERM -- "-$step_pid" 2>/dev/null || true
        wait "$step_pid" 2>/dev/null || true
    fi
    for root in "$build_root" "$install_root"; do
        # Whatever still runs inside a root (a bus, a test's child) was started by this script.
        for process in /proc/[0-9]*; do
            if [[ $(readlink "$process/root" 2>/dev/null) == "$root" ]]; then
                kill -KILL "${process#/proc/}" 2>/dev/null || true
            fi
        done
        local mount_point
        while read -r mount_point; do
            umount "$mount_point" 2>/dev/null || umount --lazy "$mount_point" || true
        done < <(mounts_under "$root")
    done
    if [[ -n $(mounts_under "$work") ]]; then
        echo "test-in-debian.sh: still mounted under $work; left in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs a command in a root, in its own process group so that an interruption ends all of it;
# waiting in the background keeps this script's traps answering meanwhile.
in_root() { # root command...
    local root=$1
    shift
    setsid chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        TERM=dumb DEBIAN_FRONTEND=noninteractive "$@" </dev/null &
    step_pid=$!
    local status=0
    wait "$step_pid" || status=$?
    step_pid=
    return "$status"
}

prepare_root() { # root
    local root=$1
    # The archive reached here can be older than the clock: testing's Release file then looks
    # expired.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99tavrenix-test"
    # Packages installed there start no service of theirs.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod +x "$root/usr/sbin/policy-rc.d"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
}

started=$SECONDS
step() { echo "== [$((SECONDS - started)) s] $*"; }
step "debootstrap $release from $mirror"
debootstrap --variant=minbase "$release" "$build_root" "$mirror" "$script" >"$work/debootstrap.log" ||
    {
        tail -n 20 "$work/debootstrap.log" >&2
        exit 1
    }
# The second root is the same fresh one: copied before anything is installed in the first.
cp -a "$build_root" "$install_root"
prepare_root "$build_root"
prepare_root "$install_root"

step "Clean checkout of $(git rev-parse --short HEAD) into the root"
mkdir -p "$build_root/src/tavrenix"
git archive HEAD | tar -x -C "$build_root/src/tavrenix"

# Each step runs even when one before failed, so that one run tells all that fails there.
failed_steps=()
step "$release: the README's test command (package configuration)"
in_root "$build_root" bash -c 'cd /src/tavrenix && bash scripts/test.sh --package-configuration-only' ||
    failed_steps+=("the tests")
step "$release: the package's checks"
in_root "$build_root" bash -c 'cd /src/tavrenix && bash scripts/check-package.sh build-tests' ||
    failed_steps+=("the package's checks")

step "$release: the package installed with apt into a fresh root without an image builder"
package=("$build_root"/src/tavrenix/build-tests/tavrenix_*.deb)
if [[ ! -f ${package[0]} ]]; then
    echo "FAILED: no package was made; failed: ${failed_steps[*]}" >&2
    exit 1
fi
cp "${package[0]}" "$install_root/tmp/"
in_root "$install_root" apt-get update -qq
in_root "$install_root" apt-get install -y -qq "/tmp/${package[0]##*/}" >/dev/null
for builder in genisoimage xorriso; do
    if in_root "$install_root" dpkg-query -W -f='${Status}\n' "$builder" 2>/dev/null |
        grep -q 'install ok installed'; then
        echo "FAILED: installing the package brought $builder" >&2
        exit 1
    fi
done
version=$(dpkg-deb --field "${package[0]}" Version)
output=$(in_root "$install_root" env QT_QPA_PLATFORM=offscreen tavrenix --version 2>&1) || true
if [[ $output != "tavrenix $version" ]]; then
    echo "FAILED: the installed tavrenix --version printed: $output" >&2
    exit 1
fi
output=$(in_root "$install_root" env QT_QPA_PLATFORM=offscreen tavrenix --help 2>&1) || true
if ! grep -q '^Usage: tavrenix \[options\] \[folder\]$' <<<"$output"; then
    echo "FAILED: the installed tavrenix --help printed: $output" >&2
    exit 1
fi
if ((${#failed_steps[@]})); then
    step "$release: FAILED: ${failed_steps[*]}"
    exit 1
fi
step "$release: passed"
