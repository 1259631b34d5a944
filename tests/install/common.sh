# shellcheck shell=bash
# Shared by the install and package checks: sourced, not run.
# Needs $build (the build folder) and $source (the source folder).
# shellcheck disable=SC2154

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A scratch folder removed on exit.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ksv50-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The abbreviations of the language files the source ships (ENU DEU ...).
shipped_languages() {
    local f
    for f in "$source"/lang/Language.*; do
        echo "${f##*.}"
    done
}

# Every file an install under /usr must hold, one path a line, sorted.
expected_files() {
    local abbr size
    {
        echo usr/bin/ksv50-config
        echo usr/bin/ksv50ctl
        echo usr/bin/ksv50-sim
        for abbr in $(shipped_languages); do
            echo "usr/share/ksv50-config/Language.$abbr"
        done
        echo usr/share/ksv50-config/ZQConfig_KSV50.pdf
        echo usr/share/ksv50-config/screenshots/information.png
        echo usr/share/man/man1/ksv50-config.1.gz
        echo usr/share/man/man1/ksv50ctl.1.gz
        echo usr/share/man/man1/ksv50-sim.1.gz
        echo usr/share/bash-completion/completions/ksv50ctl
        echo usr/share/doc/ksv50-config/README.md
        echo usr/share/doc/ksv50-config/README.udev
        echo usr/share/doc/ksv50-config/60-ksv50-rs485.rules
        echo usr/share/applications/ksv50-config.desktop
        echo usr/share/metainfo/ksv50-config.metainfo.xml
        for size in 16 24 32 48 64 128 256; do
            echo "usr/share/icons/hicolor/${size}x${size}/apps/ksv50-config.png"
        done
        echo usr/share/icons/hicolor/scalable/apps/ksv50-config.svg
    } | LC_ALL=C sort
}

# The files (and links) under a tree, relative to it, sorted.
tree_files() {
    (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# Every entry under a tree with its kind, mode and, for files, checksum:
# two snapshots are equal only when nothing was added, removed or changed.
tree_snapshot() {
    (cd "$1" && find . -printf '%P %y %m\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

# Installs the build into $1 as DESTDIR under /usr, stripped like the package.
install_into() {
    DESTDIR=$1 cmake --install "$build" --prefix /usr --strip >"$scratch/install.log" 2>&1 || {
        cat "$scratch/install.log" >&2
        echo "FAIL: cmake --install did not succeed (is the whole build done?)" >&2
        exit 1
    }
}

finish() {
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
