#!/usr/bin/env bash
# startup_layouts.sh [RUNS] [BUILD]: how long the window program takes to its
# first painted main window, portable (a copy of build/bin) and installed
# (cmake --install into a scratch DESTDIR), RUNS starts each (default 10) on the
# offscreen platform with HOME and the XDG folders in scratch folders. Each
# layout gets one start first that is not counted (it writes Config.xml and
# warms the file cache). Prints the median, lowest and highest figure of each.
set -euo pipefail
runs=${1:-10}
build=$(realpath "${2:-$(dirname "$0")/../build}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ksv50-startup.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/portable"
cp "$build/bin/ksv50-config" "$build"/bin/Language.* "$build/bin/ZQConfig_KSV50.pdf" "$scratch/portable/"
DESTDIR=$scratch/installed cmake --install "$build" --prefix /usr >/dev/null

# One start; prints the milliseconds of its first paint.
start_once() {
    local home=$scratch/home-$1
    mkdir -p "$home" "$scratch/run"
    chmod 700 "$scratch/run"
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$scratch/run" \
        QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$2" --startup-check 2>&1 >/dev/null |
        sed -n 's/^main window painted \([0-9]*\) ms after main() began.*/\1/p'
}

measure() {
    local name=$1 exe=$2 i ms figures=()
    start_once "$name" "$exe" >/dev/null
    for ((i = 0; i < runs; i++)); do
        ms=$(start_once "$name" "$exe")
        [[ -n $ms ]] || {
            echo "$name: $exe --startup-check printed no first paint" >&2
            exit 1
        }
        figures+=("$ms")
    done
    printf '%s\n' "${figures[@]}" | sort -n | awk -v name="$name" '
        { v[NR] = $1 }
        END {
            median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%-9s first paint after main(): median %s ms, lowest %s ms, highest %s ms (%d starts)\n",
                   name, median, v[1], v[NR], NR
        }'
}

measure portable "$scratch/portable/ksv50-config"
measure installed "$scratch/installed/usr/bin/ksv50-config"
