#!/usr/bin/env bash
# package.sh BUILD SOURCE VERSION: builds the Debian package with cpack into a
# scratch folder and checks its control fields, that its contents are exactly
# what "cmake --install" puts under /usr, and that dpkg installs it into and
# removes it from a scratch root without a trace. Skipped (77) without the
# Debian tools.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
version=$3
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (Debian package dpkg-dev)"
        exit 77
    fi
done
# shellcheck source-path=SCRIPTDIR
. "$(dirname "$0")/common.sh"

echo "== cpack -G DEB"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack did not build the package" >&2
    exit 1
fi
deb=$scratch/out/ksv50-config_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || {
    ls "$scratch/out" >&2
    echo "FAIL: no package $(basename "$deb")" >&2
    exit 1
}

echo "== control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == ksv50-config ]] || fail "Package is \"$(field Package)\""
[[ $(field Version) == "$version" ]] || fail "Version is \"$(field Version)\", not $version"
[[ $(field Section) == electronics ]] || fail "Section is \"$(field Section)\""
[[ -n $(field Maintainer) ]] || fail "the package has no Maintainer"
[[ -n $(field Description) ]] || fail "the package has no Description"
# Dependencies come from the libraries the programs link, not from a list.
depends=$(field Depends)
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6xml6 libqt6printsupport6; do
    [[ ", $depends" == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
        fail "Depends does not list $lib: $depends"
done

echo "== contents"
# Owned by root, programs executable by all, nothing writable by others.
dpkg-deb --contents "$deb" >"$scratch/contents.txt"
if awk '$2 != "root/root"' "$scratch/contents.txt" | grep . >&2; then
    fail "entries not owned by root/root"
fi
if awk '$1 ~ /^.......w/' "$scratch/contents.txt" | grep . >&2; then
    fail "entries writable by others"
fi
for exe in ksv50-config ksv50ctl ksv50-sim; do
    grep -qE "^-rwxr-xr-x .* \./usr/bin/$exe$" "$scratch/contents.txt" ||
        fail "usr/bin/$exe is not in the package as an executable"
done
# Byte for byte the tree of a stripped install under /usr.
dpkg-deb -x "$deb" "$scratch/extracted"
install_into "$scratch/installed"
if ! diff <(tree_snapshot "$scratch/installed") <(tree_snapshot "$scratch/extracted") >&2; then
    fail "the package's files differ from those of cmake --install (< install, > package)"
fi

echo "== dpkg install and remove in a scratch root"
# dpkg's own database in the scratch root; the system's is not touched. The
# scratch root has none of the dependencies, which dpkg is told to accept.
dpkg_root=$scratch/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates" "$dpkg_root/var/log"
touch "$dpkg_root/var/lib/dpkg/status"
tree_snapshot "$dpkg_root" | grep -v -E '^var/| \./var/' >"$scratch/root-before" || true
dpkg_scratch() {
    dpkg --root="$dpkg_root" --log=/dev/null --force-depends --force-not-root --force-script-chrootless "$@" \
        >>"$scratch/dpkg.log" 2>&1
}
if dpkg_scratch --install "$deb"; then
    [[ -x $dpkg_root/usr/bin/ksv50-config ]] || fail "dpkg --install did not place usr/bin/ksv50-config"
    dpkg_scratch --remove ksv50-config || fail "dpkg --remove failed: $(cat "$scratch/dpkg.log")"
    # What is left outside dpkg's own database must be what was there before.
    tree_snapshot "$dpkg_root" | grep -v -E '^var/| \./var/' >"$scratch/root-after" || true
    diff "$scratch/root-before" "$scratch/root-after" >&2 ||
        fail "dpkg --remove left files behind"
else
    fail "dpkg --install into a scratch root failed: $(cat "$scratch/dpkg.log")"
fi
finish
