#!/usr/bin/env bash
# Builds the Debian package, a release build with Debian's hardening flags and no tests:
#   scripts/package.sh [build-dir]        (default: build-package)
# and prints the path of build-dir/tavrenix_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-package}
scripts/install-deps.sh >&2

# The flags only count when the build directory is first configured.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
scripts/build.sh "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTAVRENIX_BUILD_TESTS=OFF -DTAVRENIX_BUILD_BENCHMARKS=OFF >&2

rm -f "$build_dir"/tavrenix_*.deb
(cd "$build_dir" && cpack -G DEB >&2)
package=("$build_dir"/tavrenix_*.deb)
if [[ ${#package[@]} -ne 1 || ! -f ${package[0]} ]]; then
    echo "package.sh: expected one package in $build_dir" >&2
    exit 1
fi
echo "${package[0]}"
