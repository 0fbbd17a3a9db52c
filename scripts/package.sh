#!/usr/bin/env bash
# Builds the Debian package, a release build with Debian's hardening flags:
#   scripts/package.sh [build-dir]        (default: build-package)
# and prints the path of build-dir/tavrenix_<version>_<architecture>.deb. A new build directory
# gets no tests; one that scripts/test.sh built (build-tests, as in CI) is packaged as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-package}
scripts/install-deps.sh >&2
source scripts/package-config.sh

options=("${package_options[@]}")
cache=$build_dir/CMakeCache.txt
if [[ -f $cache ]]; then
    # Configured earlier: only with the same flags does it build what the package needs.
    if ! grep -qxF "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "$cache" ||
        ! grep -qxF "CMAKE_EXE_LINKER_FLAGS:STRING=$LDFLAGS" "$cache"; then
        echo "package.sh: $build_dir was configured with other flags; remove it first" >&2
        exit 1
    fi
else
    options+=(-DTAVRENIX_BUILD_TESTS=OFF -DTAVRENIX_BUILD_BENCHMARKS=OFF)
fi
scripts/build.sh "$build_dir" "${options[@]}" >&2

rm -f "$build_dir"/tavrenix_*.deb
(cd "$build_dir" && cpack -G DEB >&2)
package=("$build_dir"/tavrenix_*.deb)
if [[ ${#package[@]} -ne 1 || ! -f ${package[0]} ]]; then
    echo "package.sh: expected one package in $build_dir" >&2
    exit 1
fi
echo "${package[0]}"
