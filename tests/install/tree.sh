#!/usr/bin/env bash
# tree.sh BUILD SOURCE VERSION [SCREENSHOT_URL]: installs the build under /usr into a
# scratch DESTDIR and checks the tree (exactly the expected files, sound
# desktop entry, metainfo and man page, no run path into the build), then runs
# the installed programs with HOME and the XDG folders in scratch folders: the
# window program must start, write Config.xml only in its XDG config folder,
# find its languages and manual in the installed share folder, and leave the
# installed tree untouched.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
version=$3
# The metainfo's screenshot: the configured address, else the installed picture.
screenshot=${4:-file:///usr/share/ksv50-config/screenshots/information.png}
# shellcheck source-path=SCRIPTDIR
. "$(dirname "$0")/common.sh"

root=$scratch/root
install_into "$root"

echo "== installed files"
if ! diff <(expected_files) <(tree_files "$root") >"$scratch/files.diff"; then
    fail "the installed files differ from the expected ones (< missing, > not expected):"
    grep '^[<>]' "$scratch/files.diff" >&2
fi
for exe in ksv50-config ksv50ctl ksv50-sim; do
    [[ -x $root/usr/bin/$exe ]] || fail "usr/bin/$exe is not executable"
    if readelf -d "$root/usr/bin/$exe" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "usr/bin/$exe has a run path into the build folder"
    fi
done

echo "== desktop entry, metainfo, man page"
desktop=$root/usr/share/applications/ksv50-config.desktop
grep -qx 'Exec=ksv50-config' "$desktop" || fail "the desktop entry does not start ksv50-config"
grep -qx 'Icon=ksv50-config' "$desktop" || fail "the desktop entry does not name the icon ksv50-config"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
fi
metainfo=$root/usr/share/metainfo/ksv50-config.metainfo.xml
grep -qF '<launchable type="desktop-id">ksv50-config.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch the installed desktop entry"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
shot=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
[[ $shot == "$screenshot" ]] || fail "the metainfo's screenshot is \"$shot\", not $screenshot"
[[ $shot != file://* || -f $root${shot#file://} ]] || fail "the screenshot $shot is not installed"
if command -v appstreamcli >/dev/null; then
    # The local screenshot address is the one error the validator may name.
    appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 || true
    if grep '^E:' "$scratch/appstream.txt" | grep -v 'web-url-expected file://' >&2; then
        fail "appstreamcli validate finds errors in the metainfo"
    fi
fi
for page in ksv50-config ksv50ctl ksv50-sim; do
    man_gz=$root/usr/share/man/man1/$page.1.gz
    gzip -t "$man_gz" || fail "the man page $page.1 is not a sound gzip file"
    title=$(printf '%s' "$page" | tr '[:lower:]' '[:upper:]')
    zcat "$man_gz" | grep -q "^\.TH $title 1" || fail "the man page $page.1 has no .TH $title 1 line"
done

echo "== installed programs"
before=$(tree_snapshot "$root")
home=$scratch/home
config=$home/config
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
run_installed() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$config" \
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$scratch/run" \
        QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$@"
}
# --paths only reports: on a first run it writes no Config.xml.
if ! run_installed "$root/usr/bin/ksv50-config" --paths >"$scratch/paths.txt" 2>&1; then
    fail "the installed ksv50-config --paths failed: $(cat "$scratch/paths.txt")"
fi
[[ ! -e $config/KSV50-Config/Config.xml ]] || fail "--paths wrote Config.xml"
path_value() { sed -n "s/^$1: //p" "$scratch/paths.txt"; }
[[ $(path_value layout) == installed ]] || fail "--paths says layout \"$(path_value layout)\", not installed"
[[ $(path_value program) -ef $root/usr/bin ]] || fail "--paths says program \"$(path_value program)\""
[[ $(path_value data) -ef $root/usr/share/ksv50-config ]] ||
    fail "--paths says data \"$(path_value data)\", not the installed share folder"
[[ $(path_value config) == "$config/KSV50-Config/Config.xml" ]] ||
    fail "--paths says config \"$(path_value config)\", not in \$XDG_CONFIG_HOME/KSV50-Config"
[[ $(path_value manual) -ef $root/usr/share/ksv50-config/ZQConfig_KSV50.pdf ]] ||
    fail "--paths says manual \"$(path_value manual)\", not the installed manual"
found=" $(path_value languages) "
for abbr in $(shipped_languages); do
    [[ $found == *" $abbr "* ]] || fail "--paths does not list the shipped language $abbr"
done
[[ -z $(path_value own-languages) ]] || fail "own languages before the user has any: $(path_value own-languages)"

# A guard against a hang, not a time limit: the start takes well under a second.
if ! run_installed timeout 120 "$root/usr/bin/ksv50-config" --startup-check \
    >"$scratch/start.out" 2>"$scratch/start.err"; then
    cat "$scratch/start.err" >&2
    fail "the installed ksv50-config --startup-check failed"
fi
grep -qE '^main window painted [0-9]+ ms after main\(\) began' "$scratch/start.err" ||
    fail "the installed program did not report its first paint"
[[ -s $config/KSV50-Config/Config.xml ]] || fail "no Config.xml in \$XDG_CONFIG_HOME/KSV50-Config"
written=$(find "$scratch" -name Config.xml ! -path "$config/KSV50-Config/Config.xml")
[[ -z $written ]] || fail "Config.xml written elsewhere: $written"

# The user's own language file replaces the shipped one.
cp "$source/lang/Language.DEU" "$config/KSV50-Config/Language.DEU"
run_installed "$root/usr/bin/ksv50-config" --paths >"$scratch/paths.txt" 2>&1 ||
    fail "the installed ksv50-config --paths failed with a language file of the user's own"
[[ $(path_value own-languages) == DEU ]] ||
    fail "--paths says own languages \"$(path_value own-languages)\", not the user's DEU"

run_installed "$root/usr/bin/ksv50ctl" --version >"$scratch/version.txt" 2>&1 ||
    fail "the installed ksv50ctl --version failed"
grep -qx "ksv50ctl $version" "$scratch/version.txt" || fail "ksv50ctl --version does not print $version"
run_installed "$root/usr/bin/ksv50-sim" --help >"$scratch/simhelp.txt" 2>&1 ||
    fail "the installed ksv50-sim --help failed"
# The installed tool against the installed simulator: the first line the
# simulator prints is its port; closing its input stops it.
coproc SIM { run_installed "$root/usr/bin/ksv50-sim" --pty --quit-on-eof 2>"$scratch/sim.err"; }
# shellcheck disable=SC2153 # set by coproc
sim_pid=$SIM_PID
if read -r -t 60 pty <&"${SIM[0]}" && [[ $pty == /dev/* ]]; then
    run_installed "$root/usr/bin/ksv50ctl" --port "$pty" --wait 30 status >"$scratch/status.txt" 2>&1 ||
        fail "the installed ksv50ctl status against the installed simulator failed: $(cat "$scratch/status.txt")"
    grep -qx 'Link: linked' "$scratch/status.txt" || fail "ksv50ctl status: not linked: $(cat "$scratch/status.txt")"
    grep -q '^Model: KSV50' "$scratch/status.txt" ||
        fail "ksv50ctl status does not name a KSV50: $(cat "$scratch/status.txt")"
else
    fail "the installed ksv50-sim --pty printed no port: $(cat "$scratch/sim.err")"
fi
sim_in=${SIM[1]}
exec {sim_in}>&-
wait "$sim_pid" || fail "the installed ksv50-sim did not end cleanly at the end of its input"

[[ $(tree_snapshot "$root") == "$before" ]] || {
    diff <(echo "$before") <(tree_snapshot "$root") >&2 || true
    fail "running the installed programs changed the installed tree"
}
finish
