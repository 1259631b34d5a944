#!/usr/bin/env bash
# refresh_pictures.sh: takes the screenshots the manual shows anew from the
# screenshot tour (tools/screenshots.sh) and stores them with a palette of 256
# colours in doc/manual/images, where the manual's build finds them. Run it
# after a change of a page or dialog, look at the pictures and commit them.
# BUILD_DIR selects the build (default build).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
tools/screenshots.sh "$shots" >/dev/null
cmake --build "$build" --target ksv50-manual >/dev/null
# tour picture -> manual picture
pictures=(
    01-Page_Info:info 02-Page_Param:param 03-Page_AdvParam:advance
    03-Page_AdvParam-AdvParamPager_Part2:advance-part2 04-Page_Access:access 05-Page_RoomTable:roomtable
    06-Page_Debug:debug 07-Page_Trace:trace 20-com-setting:com-setting
    29-com-setting-how-to-fix:com-setting-how-to-fix
    21-view-log:view-log 23-card-input:card-input 24-master-cards:master-cards
    26-card-view:card-view
    28-report-configuration:report-configuration
)
for p in "${pictures[@]}"; do
    "$build/bin/ksv50-manual" --shrink "$shots/${p%%:*}.png" "doc/manual/images/${p##*:}.png"
done
echo "Pictures in doc/manual/images"
