#!/usr/bin/env bash
# screenshots.sh [OUT_DIR]: runs the real window under Xvfb against the built-in
# simulated door station, uploads from it and saves a PNG of every page and of
# the small dialogs into OUT_DIR (default build/screenshots), through the tour
# program ksv50-screenshots. BUILD_DIR selects the build (default build); it is
# built first. Also prints how long the main window took to appear and how long
# each page switch took.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=$(realpath -m "${1:-$build/screenshots}")
tools/build.sh "$build" >/dev/null

# A scratch copy, so the run leaves no Config.xml beside the real executable.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$build/bin/ksv50-screenshots" "$tmp/"
cp "$build"/bin/Language.* "$tmp/" 2>/dev/null || true
mkdir -p "$out"

run=("$tmp/ksv50-screenshots" "$out")
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x900x24" "${run[@]}"
else
    echo "xvfb-run not found: using the offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "${run[@]}"
fi
echo "Screenshots in $out"
