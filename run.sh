#!/usr/bin/env bash
# Builds and starts KSV50-Config. With no adapter configured it runs against the
# built-in simulated door station (--demo); pass --port /dev/ttyUSB0 for a real one.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh --programs
# Only the programs and the manual; ./test.sh builds the tests and benchmarks.
KSV_BUILD_TARGETS="ksv50-config ksv50ctl ksv50-sim manual_pdf" tools/build.sh build
args=("$@")
# The program writes Config.xml on its first start; an adapter counts as
# configured once a device path was chosen under Setting > Com.
if [[ ${#args[@]} -eq 0 ]] && ! grep -qs 'PortName=' build/bin/Config.xml; then
    args=(--demo)
fi
exec build/bin/ksv50-config "${args[@]}"
