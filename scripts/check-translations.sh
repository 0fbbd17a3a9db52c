#!/usr/bin/env bash
# Fails unless each catalogue in translations/ holds a finished translation of every text of
# the program, and nothing else. lupdate reads src/ into copies of the catalogues, which must
# then hold no unfinished, vanished or obsolete entry and no empty form.
#   scripts/check-translations.sh            checks
#   scripts/check-translations.sh --update   updates the catalogues in place, as the CMake
#                                            target update_translations does
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate="$(qtpaths6 --query QT_HOST_BINS)/lupdate"
catalogues=(translations/tavrenix_*.ts)
options=(-locations none -silent)

if [[ ${1:-} == --update ]]; then
    "$lupdate" "${options[@]}" -no-obsolete src -ts "${catalogues[@]}"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copies=()
for catalogue in "${catalogues[@]}"; do
    cp "$catalogue" "$work/"
    copies+=("$work/$(basename "$catalogue")")
done
"$lupdate" "${options[@]}" src -ts "${copies[@]}"

failures=0
for copy in "${copies[@]}"; do
    name=translations/$(basename "$copy")
    # lupdate writes one entry's source and translation on their own lines.
    problems=$(grep -nE 'type="(unfinished|vanished|obsolete)"|<(translation|numerusform)></' "$copy" ||
        true)
    if [[ -n $problems ]]; then
        echo "FAILED: $name is not complete for the texts in src/:" >&2
        while IFS=: read -r line text; do
            kind=$(grep -oE 'unfinished|vanished|obsolete' <<<"$text" || echo "empty form")
            # The entry's source text, a few lines above its translation.
            source=$(sed -n "$((line > 3 ? line - 3 : 1)),${line}p" "$copy" | grep -m1 -o '<source>.*' ||
                true)
            echo "  $kind: $source" >&2
        done <<<"$problems"
        failures=$((failures + 1))
    fi
done
if ((failures)); then
    echo "Update the catalogues (scripts/check-translations.sh --update), then translate." >&2
    exit 1
fi
echo "== Translations complete: ${catalogues[*]}"
