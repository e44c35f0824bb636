#!/usr/bin/env bash
# Configures and builds the standalone program, then starts it.
set -euo pipefail

cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target Tolvane_Standalone
exec "$BUILD_DIR/Tolvane_artefacts/Release/Standalone/Tolvane" "$@"
