#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once with warnings as
# errors, in the package's configuration (both builders embedded), once under AddressSanitizer
# and UndefinedBehaviorSanitizer with xorriso alone embedded, as on a build machine without
# genisoimage, so that both configurations of the builders are tested.
#   scripts/test.sh [--package-configuration-only]
# The option runs the first of them alone (scripts/test-in-debian.sh uses it to keep a run on
# another release short).
set -euo pipefail
cd "$(dirname "$0")/.."

package_configuration_only=false
case ${1:-} in
"") ;;
--package-configuration-only) package_configuration_only=true ;;
*)
    echo "usage: scripts/test.sh [--package-configuration-only]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

run_suite() {
    local build_dir=$1
    shift
    scripts/build.sh "$build_dir" -DTAVRENIX_WERROR=ON "$@"
    (cd "$build_dir" && ctest --output-on-failure --no-tests=error --timeout 600 \
        --parallel "$(nproc)")
}

echo "== Tests: warnings as errors, in the package's configuration"
(
    source scripts/package-config.sh
    run_suite build-tests "${package_options[@]}"
)
if $package_configuration_only; then exit 0; fi
echo "== Tests: address and undefined-behaviour sanitizers, xorriso the only builder"
# -O1 with line tables only, as the sanitizers' documentation advises: full optimization
# and debug information made this the longest step of a CI run. The package's build drops the
# assertions; this one runs them: no NDEBUG, and since Qt defines QT_NO_DEBUG outside debug
# builds, which empties Q_ASSERT, QT_FORCE_ASSERTS.
run_suite build-sanitize -DTAVRENIX_SANITIZE=ON -DTAVRENIX_BUILD_BENCHMARKS=OFF \
    -DTAVRENIX_BUILDERS=xorriso -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DQT_FORCE_ASSERTS"
