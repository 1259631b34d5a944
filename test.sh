#!/usr/bin/env bash
# Builds and runs every test: the plain build, then AddressSanitizer +
# UndefinedBehaviorSanitizer over the whole suite, ThreadSanitizer over the bus
# link, and a bounded fuzzing run. KSV_TEST_QUICK=1 runs only the plain build.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
export QT_QPA_PLATFORM=offscreen

echo "== plain build"
tools/build.sh build
ctest --test-dir build --output-on-failure -j2

[[ ${KSV_TEST_QUICK:-0} == 1 ]] && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
tools/build.sh build-asan -DKSV_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2

echo "== ThreadSanitizer (bus link)"
tools/build.sh build-tsan -DKSV_SANITIZE=thread
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -L 'buslink|operations'

if [[ -f fuzz/CMakeLists.txt ]]; then
    echo "== fuzzing"
    CC=clang CXX=clang++ tools/build.sh build-fuzz -DKSV_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    for f in build-fuzz/bin/fuzz_*; do
        echo "-- $f"
        mkdir -p "fuzz/corpus-$(basename "$f")"
        "$f" -max_total_time="${KSV_FUZZ_SECONDS:-60}" -rss_limit_mb=2048 fuzz/corpus-$(basename "$f") 2>&1 | tail -3 || exit 1
    done
fi
echo "== all tests passed"
