#!/usr/bin/env bash
# Configures, builds and runs the whole Tolvane test suite: the main build with its tests, a
# bounded fuzz run of the saved-state reader in a separate clang build, and the thread-safety
# test in a ThreadSanitizer clang build. Exits non-zero when a build breaks, the fuzzer or the
# sanitizer reports anything or any test fails.
#
# Environment: BUILD_DIR (default build), FUZZ_BUILD_DIR (default build-fuzz), TSAN_BUILD_DIR
# (default build-tsan), JOBS (default: the number of cores), FUZZ_SECONDS (default 60; 0 skips
# the fuzz build and run).
set -euo pipefail

cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
JOBS="${JOBS:-$(nproc)}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$JOBS"

if [ "$FUZZ_SECONDS" -gt 0 ]; then
    # The fuzz target links the shared code compiled once more with clang, coverage
    # instrumentation, AddressSanitizer and UBSan; only that target is built here.
    cmake -S . -B "$FUZZ_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
        -DTOLVANE_BUILD_FUZZERS=ON -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCHMARKS=OFF
    cmake --build "$FUZZ_BUILD_DIR" --parallel "$JOBS" --target tolvane_state_fuzzer

    # New inputs go to the working corpus in the build directory; the committed seeds in
    # tests/fuzz/corpus are only read.
    fuzz_log="$FUZZ_BUILD_DIR/state-fuzzer.log"
    mkdir -p "$FUZZ_BUILD_DIR/fuzz-corpus" "$FUZZ_BUILD_DIR/fuzz-artifacts"
    echo "Fuzzing setStateInformation for ${FUZZ_SECONDS} s (log: $fuzz_log)"

    if ! ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$FUZZ_BUILD_DIR/tests/fuzz/tolvane_state_fuzzer" \
            -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$FUZZ_BUILD_DIR/fuzz-artifacts/" \
            "$FUZZ_BUILD_DIR/fuzz-corpus" tests/fuzz/corpus > "$fuzz_log" 2>&1; then
        tail -n 120 "$fuzz_log"
        echo "The state fuzzer failed; the failing input is in $FUZZ_BUILD_DIR/fuzz-artifacts/" >&2
        exit 1
    fi

    grep -E '^Done [0-9]+ runs' "$fuzz_log" || true
fi

(cd "$BUILD_DIR" && ctest --output-on-failure --parallel "$JOBS")

# --- ThreadSanitizer: the published display values ------------------------------------------
# A separate clang build instruments JUCE and the processor with ThreadSanitizer and builds only
# the thread-safety test: one thread processes blocks, one reads every published value as the
# editor does, one moves parameters. Any race report stops it with a non-zero exit.
TSAN_BUILD_DIR="${TSAN_BUILD_DIR:-build-tsan}"

cmake -S . -B "$TSAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTOLVANE_BUILD_TSAN_TESTS=ON -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCHMARKS=OFF
cmake --build "$TSAN_BUILD_DIR" --parallel "$JOBS" --target tolvane_tsan_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "$TSAN_BUILD_DIR/tests/tsan/tolvane_tsan_test" 3
