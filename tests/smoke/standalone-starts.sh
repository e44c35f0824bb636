#!/usr/bin/env bash
# Starts the standalone program under a virtual display and checks that it is still running
# after a few seconds (timeout's exit status 124), i.e. it came up without crashing.
set -u

program="$1"
seconds="${2:-5}"

timeout --signal=TERM "$seconds" xvfb-run -a "$program" >/dev/null 2>&1
status=$?

if [ "$status" -eq 124 ]; then
    echo "standalone program ran for ${seconds}s"
    exit 0
fi

echo "standalone program exited early with status $status"
exit 1
