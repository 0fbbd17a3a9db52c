#!/usr/bin/env bash
# Renders the application icon's 48 x 48 PNG from its SVG; run it after changing the SVG and
# commit both files.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
rsvg-convert --width 48 --height 48 resources/tavrenix.svg --output resources/tavrenix.png
