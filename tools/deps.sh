#!/usr/bin/env bash
# deps.sh [--programs]: installs the Debian packages the build and the tests
# need, when missing; --programs only those that building the programs needs.
set -euo pipefail
PKGS=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-serialport-dev libgl-dev
      qt6-translations-l10n)
if [[ ${1:-} != --programs ]]; then
    PKGS+=(socat xvfb xauth clang clang-format libclang-rt-14-dev poppler-utils
           dpkg-dev desktop-file-utils appstream)
fi
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}" >&2
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
