#!/usr/bin/env bash
# Starts Tavrenix under a virtual X display, in French then in English, and writes PNG
# screenshots of its main window and of its charset window (opened with the "?" button),
# screenshot-{main,charsets}-{fr,en}.png:
#   scripts/screenshot.sh [output-dir]        (default: docs)
# TAVRENIX_BIN names the executable to run; without it, the build of scripts/run.sh is used.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --on-display ]]; then
    executable=$2
    output_dir=$3
    program=
    trap '[[ -z $program ]] || kill "$program" 2>/dev/null || true' EXIT

    capture() { # <window id> <png>
        sleep 1 # let the window paint itself
        xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"
        echo "Wrote $2"
    }
    for locale in fr_FR en_US; do
        language=${locale%_*}
        LANGUAGE= LC_ALL=$locale.UTF-8 "$executable" &
        program=$!
        main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavrenix v')
        capture "$main" "$output_dir/screenshot-main-$language.png"
        # The "?" button: 25 x 25 pixels at (464, 94) in the main window.
        xdotool mousemove --window "$main" 476 106 click 1
        charsets=$(timeout 30 xdotool search --sync --onlyvisible --name '^Charsets$')
        capture "$charsets" "$output_dir/screenshot-charsets-$language.png"
        kill "$program"
        wait "$program" || true
        program=
    done
    exit 0
fi

output_dir=${1:-docs}
mkdir -p "$output_dir"
scripts/install-deps.sh
executable=${TAVRENIX_BIN:-}
if [[ -z $executable ]]; then
    scripts/build.sh build -DTAVRENIX_BUILD_TESTS=OFF -DTAVRENIX_BUILD_BENCHMARKS=OFF
    executable=build/src/app/tavrenix
fi
xvfb-run --auto-servernum --server-args='-screen 0 1024x768x24' \
    "$0" --on-display "$(realpath "$executable")" "$(realpath "$output_dir")"
