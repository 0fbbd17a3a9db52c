#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the program and its tests need and is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build clang-format
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools # lupdate, lrelease and their CMake functions
    libssl-dev                 # libcrypto's SHA-256 for --sha256
    genisoimage                # the default embedded image builder; brings isoinfo for the tests
    xorriso                    # the second embedded image builder, and a second reader in the tests
    fonts-liberation           # metric-compatible stand-in for the window's font
    xvfb xauth                 # screenshots under a virtual display
    xdotool x11-apps netpbm    # screenshots: find and click windows, capture them as PNG
    librsvg2-bin               # renders the application icon from its SVG
    util-linux                 # setpriv, for permission tests under root; script, a terminal
    python3                    # the check of the include lines; the builders' sweeps
    dbus-daemon                # private session buses for the taskbar and notification tests
    dpkg-dev fakeroot file     # the Debian package: dpkg-shlibdeps, dpkg-deb
    lintian desktop-file-utils appstream # checks of the package, desktop entry and metainfo
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if ((EUID != 0)); then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
        "${missing[@]}"
fi
