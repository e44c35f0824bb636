#!/usr/bin/env bash
# Configures, builds and runs the whole Tolvane test suite. Exits non-zero when the build
# breaks or any test fails.
set -euo pipefail

cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$JOBS"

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
