#!/usr/bin/env bash
# Configures, builds and runs the whole Tolvane test suite. Exits non-zero when the build
# breaks or any test fails.
set -euo pipefail

cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$JOBS"

cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$JOBS"
