#!/usr/bin/env bash
# Renders the application icon ksv50-config.svg into the PNG sizes the desktop
# icon theme uses (png/<size>.png); 16 px comes from ksv50-config-16.svg, drawn
# on that size's pixel grid, because the large drawing blurs there. The PNGs
# are committed, so the build itself needs no SVG renderer; run this after a
# change to either SVG and look at the pictures.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || {
    echo "render.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 1
}
mkdir -p png
for size in 16 24 32 48 64 128 256; do
    svg=ksv50-config.svg
    [[ $size == 16 ]] && svg=ksv50-config-16.svg
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
        --output "png/$size.png" "$svg"
done
echo "rendered:" png/*.png
