#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrenix.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build -DTAVRENIX_BUILD_TESTS=OFF -DTAVRENIX_BUILD_BENCHMARKS=OFF
exec build/src/app/tavrenix "$@"
