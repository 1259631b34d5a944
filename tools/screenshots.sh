#!/usr/bin/env bash
# screenshots.sh [--language ABBR | --all-languages] [--check] [OUT_DIR]: runs
# the real window under Xvfb against the built-in simulated door station,
# uploads from it and saves a PNG of every page, sub-page and dialog into
# OUT_DIR (default build/screenshots), through the tour program
# ksv50-screenshots. --language shows one shipped language; --all-languages
# runs the tour once per shipped language file, each into OUT_DIR/<ABBR>/.
# --check also lists every text that does not fit its control and makes the
# script fail when there is one. BUILD_DIR selects the build (default build);
# it is built first. Also prints how long the main window took to appear and
# how long each page switch took.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
languages=()
all=false
tour_args=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --language) languages=("$2"); shift 2 ;;
    --all-languages) all=true; shift ;;
    --check) tour_args+=(--check); shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
out=$(realpath -m "${1:-$build/screenshots}")
# Quiet unless the build fails; then its output says why.
if ! log=$(tools/build.sh "$build" 2>&1); then
    echo "$log" >&2
    exit 1
fi

# A scratch copy, so the run leaves no Config.xml beside the real executable.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$build/bin/ksv50-screenshots" "$tmp/"
cp "$build"/bin/Language.* "$tmp/" 2>/dev/null || true
if $all; then
    languages=()
    for f in "$tmp"/Language.*; do languages+=("${f##*.}"); done
fi

tour() { # tour OUT_DIR [tour options...]
    local dir=$1; shift
    mkdir -p "$dir"
    rm -f "$tmp/Config.xml"
    local run=("$tmp/ksv50-screenshots" "${tour_args[@]}" "$@" "$dir")
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x900x24" "${run[@]}"
    else
        echo "xvfb-run not found: using the offscreen platform" >&2
        QT_QPA_PLATFORM=offscreen "${run[@]}"
    fi
}

status=0
if [[ ${#languages[@]} -eq 0 ]]; then
    tour "$out" || status=$?
elif $all; then
    for abbr in "${languages[@]}"; do
        echo "== $abbr"
        tour "$out/$abbr" --language "$abbr" || status=$?
    done
else
    tour "$out" --language "${languages[0]}" || status=$?
fi
echo "Screenshots in $out"
exit $status
