#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test: the plain build, then
# AddressSanitizer + UndefinedBehaviorSanitizer over the whole suite,
# ThreadSanitizer over the bus link and the operations, and a bounded fuzzing
# run. KSV_TEST_QUICK=1 stops after the plain build.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
export QT_QPA_PLATFORM=offscreen

echo "== formatting"
find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror

echo "== plain build"
tools/build.sh build
ctest --test-dir build --output-on-failure -j2

[[ ${KSV_TEST_QUICK:-0} == 1 ]] && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
tools/build.sh build-asan -DKSV_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2

echo "== ThreadSanitizer (bus link)"
if [[ ! -f build-tsan/build.ninja ]]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKSV_SANITIZE=thread >/dev/null
fi
tsan_targets=()
for src in tests/buslink/tst_*.cpp tests/operations/tst_*.cpp; do
    area=$(basename "$(dirname "$src")")
    tsan_targets+=("${area}_$(basename "$src" .cpp)")
done
cmake --build build-tsan -j2 --target "${tsan_targets[@]}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -L 'buslink|operations'

echo "== fuzzing (${KSV_FUZZ_SECONDS:-60} s per target)"
if [[ ! -f build-fuzz/build.ninja ]]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKSV_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
targets=()
for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build build-fuzz -j2 --target "${targets[@]}"
for t in "${targets[@]}"; do
    echo "-- $t"
    mkdir -p "build-fuzz/corpus-$t"
    # Seeds first (when the target has any), then the working corpus.
    seeds=()
    [[ -d fuzz/seeds-$t ]] && seeds=("fuzz/seeds-$t")
    # Tokens of the input format, when the target has a dictionary.
    dict=()
    [[ -f fuzz/$t.dict ]] && dict=("-dict=fuzz/$t.dict")
    "build-fuzz/bin/$t" -max_total_time="${KSV_FUZZ_SECONDS:-60}" -rss_limit_mb=2048 \
        -print_final_stats=0 "${dict[@]}" "build-fuzz/corpus-$t" "${seeds[@]}" 2>&1 | tail -2
done
echo "== all tests passed"
