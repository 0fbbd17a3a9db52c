#!/usr/bin/env bash
# Starts Tavrenix under a virtual X display, in French then in English, and writes PNG
# screenshots of its main window, of its charset window (opened with the "?" button) and of the
# builder's console (a small build with "Masquer Mkisofs" unticked),
# screenshot-{main,charsets,console}-{fr,en}.png:
#   scripts/screenshot.sh [output-dir]        (default: docs)
# TAVRENIX_BIN names the executable to run; without it, the build of scripts/run.sh is used.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --on-display ]]; then
    executable=$2
    output_dir=$3
    program=
    work=$(mktemp -d)
    trap '[[ -z $program ]] || kill "$program" 2>/dev/null || true; rm -rf "$work"' EXIT
    # Large enough for a few of the builder's progress lines.
    mkdir -p "$work/Vacances 2026/photos"
    head -c 30000000 /dev/zero >"$work/Vacances 2026/photos/plage.raw"
    echo "Souvenirs" >"$work/Vacances 2026/lisez-moi.txt"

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

        # The console: a folder given on the command line, the builder shown, the image named
        # in the save chooser, then the start button; the console opens beside the window.
        LANGUAGE= LC_ALL=$locale.UTF-8 "$executable" "$work/Vacances 2026" &
        program=$!
        main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavrenix v')
        sleep 1 # the folder's size counted
        # In the main window: "Masquer Mkisofs" at (16, 128), 110 x 17 pixels; "ISO de
        # Destination" at (16, 48), 105 x 33; the start button at (200, 144), 89 x 25.
        xdotool mousemove --window "$main" 30 136 click 1
        xdotool mousemove --window "$main" 68 64 click 1
        chooser=$(timeout 30 xdotool search --sync --onlyvisible --name '^(Enregistrer|Save)')
        # Without a window manager, the keys go to the window that was given the focus.
        xdotool windowfocus --sync "$chooser"
        sleep 1
        xdotool type --delay 10 "$work/vacances-$language.iso"
        xdotool key Return
        sleep 1
        xdotool mousemove --window "$main" 244 156 click 1
        console=$(timeout 30 xdotool search --sync --onlyvisible --name 'Mkisofs')
        sleep 3 # the build's end
        capture "$console" "$output_dir/screenshot-console-$language.png"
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
# Wide enough for the console beside the main window.
xvfb-run --auto-servernum --server-args='-screen 0 1920x1080x24' \
    "$0" --on-display "$(realpath "$executable")" "$(realpath "$output_dir")"
