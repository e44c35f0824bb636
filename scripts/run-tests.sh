#!/usr/bin/env bash
# Configures, builds and runs the whole Tolvane test suite, quickest feedback first:
#   1. the main build and all of its tests (ctest), with a check that they left no xvfb-run.*
#      folder behind (in $TMPDIR, or /tmp when it is not set);
#   2. a bounded fuzz run of the saved-state reader in a separate clang build;
#   3. the thread-safety test in a ThreadSanitizer clang build.
# A failing stage is reported at once and the later stages still run; the command exits non-zero
# when any build breaks, any test fails, a folder is left behind, or the fuzzer or the sanitizer
# reports anything. A broken main build stops the run.
#
# Environment: BUILD_DIR (default build), FUZZ_BUILD_DIR (default build-fuzz), TSAN_BUILD_DIR
# (default build-tsan), JOBS (default: the number of cores), FUZZ_SECONDS (default 60; 0 skips
# the fuzz build and run).
set -euo pipefail

cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
TSAN_BUILD_DIR="${TSAN_BUILD_DIR:-build-tsan}"
JOBS="${JOBS:-$(nproc)}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"

# GLib, which JUCE's window code brings in, would keep its settings in ~/.cache/dconf/user; the
# in-memory backend keeps every test process (discovery, ctest's entries, the fuzz and sanitizer
# runs) from writing in the user's home. ctest's entries carry the same setting of their own.
export GSETTINGS_BACKEND=memory

failed_stages=()

stage_failed() {
    echo "*** FAILED: $1" >&2
    failed_stages+=("$1")
}

# xvfb-run makes its folder in $TMPDIR when that is set, else in /tmp.
xvfb_folder_parent="${TMPDIR:-/tmp}"
xvfb_folder_parent="${xvfb_folder_parent%/}"

# The xvfb-run.* folders that no running X server uses (each xvfb-run hands its folder to its
# Xvfb as the -auth file's folder), one per line.
unused_xvfb_run_folders() {
    local servers folder
    servers="$(ps -eo args= 2>/dev/null | grep '^Xvfb ' || true)"

    for folder in "$xvfb_folder_parent"/xvfb-run.*; do
        [ -d "$folder" ] || continue
        grep -qF -- "$folder/" <<< "$servers" || echo "$folder"
    done
}

# --- 1. Main build and its tests --------------------------------------------------------------
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$JOBS"

xvfb_folders_before="$(unused_xvfb_run_folders)"

if ! (cd "$BUILD_DIR" && ctest --output-on-failure --parallel "$JOBS"); then
    stage_failed "tests of the main build ($BUILD_DIR)"
fi

# Folders of servers still running belong to another run on this machine; a folder of ours
# would be left without its server.
left_behind="$(comm -13 <(sort <<< "$xvfb_folders_before") <(unused_xvfb_run_folders | sort) | sed '/^$/d')"
echo "$xvfb_folder_parent/xvfb-run.* folders before the tests: $(sed '/^$/d' <<< "$xvfb_folders_before" | wc -l)," \
     "left behind by them: $(sed '/^$/d' <<< "$left_behind" | wc -l)"

if [ -n "$left_behind" ]; then
    echo "$left_behind" >&2
    stage_failed "the tests left $xvfb_folder_parent/xvfb-run.* folders behind"
fi

# --- 2. Fuzzing the saved-state reader --------------------------------------------------------
if [ "$FUZZ_SECONDS" -gt 0 ]; then
    # The fuzz target links the shared code compiled once more with clang, coverage
    # instrumentation, AddressSanitizer and UBSan; only that target is built here.
    fuzz_log="$FUZZ_BUILD_DIR/state-fuzzer.log"

    if ! cmake -S . -B "$FUZZ_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
            "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
            -DTOLVANE_BUILD_FUZZERS=ON -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCHMARKS=OFF \
        || ! cmake --build "$FUZZ_BUILD_DIR" --parallel "$JOBS" --target tolvane_state_fuzzer; then
        stage_failed "fuzz build ($FUZZ_BUILD_DIR)"
    else
        # New inputs go to the working corpus in the build directory; the committed seeds in
        # tests/fuzz/corpus are only read.
        mkdir -p "$FUZZ_BUILD_DIR/fuzz-corpus" "$FUZZ_BUILD_DIR/fuzz-artifacts"
        echo "Fuzzing setStateInformation for ${FUZZ_SECONDS} s (log: $fuzz_log)"

        if ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
            "$FUZZ_BUILD_DIR/tests/fuzz/tolvane_state_fuzzer" \
                -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
                -artifact_prefix="$FUZZ_BUILD_DIR/fuzz-artifacts/" \
                "$FUZZ_BUILD_DIR/fuzz-corpus" tests/fuzz/corpus > "$fuzz_log" 2>&1; then
            grep -E '^Done [0-9]+ runs' "$fuzz_log" || true
        else
            tail -n 120 "$fuzz_log"
            echo "The failing input is in $FUZZ_BUILD_DIR/fuzz-artifacts/" >&2
            stage_failed "state fuzzer"
        fi
    fi
fi

# --- 3. ThreadSanitizer: the published display values -----------------------------------------
# A separate clang build instruments JUCE and the processor with ThreadSanitizer and builds only
# the thread-safety test: one thread processes blocks, one reads every published value as the
# editor does, one moves parameters. Any race report stops it with a non-zero exit.
if ! cmake -S . -B "$TSAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTOLVANE_BUILD_TSAN_TESTS=ON -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCHMARKS=OFF \
    || ! cmake --build "$TSAN_BUILD_DIR" --parallel "$JOBS" --target tolvane_tsan_test; then
    stage_failed "ThreadSanitizer build ($TSAN_BUILD_DIR)"
elif ! TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
        "$TSAN_BUILD_DIR/tests/tsan/tolvane_tsan_test" 3; then
    stage_failed "ThreadSanitizer run"
fi

# --- Summary ----------------------------------------------------------------------------------
if [ "${#failed_stages[@]}" -gt 0 ]; then
    echo >&2
    echo "Failed:" >&2
    printf '  %s\n' "${failed_stages[@]}" >&2
    exit 1
fi

echo "All stages passed."
