#!/usr/bin/env bash
# Starts the standalone program under a virtual display, waits until its main window named
# "Tolvane" is shown, closes it with the window's close button as a user does, and checks that the
# program then exits by itself with status 0 and saved its settings on the way out.
#
# Usage: standalone-starts.sh <program> <scratch folder> [seconds to wait for the window]
#
# Everything the run writes stays in the scratch folder (it is emptied first): the program runs
# with its home there, so its settings file does not land in the user's home. xvfb-run is left to
# end on its own, so it removes its xvfb-run.* folder; JACK's metadata store in /dev/shm, which
# the program's look for a JACK server makes, is removed when the run made it.
set -u

if [ "${1:-}" = "--under-display" ]; then
    program="$2"
    scratch="$3"
    seconds="$4"

    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" "$program" > "$scratch/program.log" 2>&1 &
    pid=$!

    stop_program() {
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    }

    window=""
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            echo "the program exited with status $? before its window came up"
            cat "$scratch/program.log"
            exit 1
        fi

        window="$(xdotool search --onlyvisible --name '^Tolvane$' 2>/dev/null | head -n 1)"
        [ -n "$window" ] && break
        sleep 0.1
    done

    if [ -z "$window" ]; then
        echo "no visible window named Tolvane after ${seconds}s"
        stop_program
        exit 1
    fi

    # WIDTH and HEIGHT of the window.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "window $window is up: ${WIDTH}x${HEIGHT}"

    # The close button sits at the right end of the window's own 26-pixel title bar: about
    # 23 pixels wide, ending 6 to 9 pixels from the right edge (the border is 1 or 4 pixels).
    xdotool mousemove --window "$window" $((WIDTH - 19)) 13 click 1

    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done

    if kill -0 "$pid" 2>/dev/null; then
        echo "the program was still running 20s after its close button was pressed"
        stop_program
        exit 1
    fi

    wait "$pid"
    status=$?

    if [ "$status" -ne 0 ]; then
        echo "the program exited with status $status after its window was closed"
        cat "$scratch/program.log"
        exit 1
    fi

    if [ ! -s "$scratch/home/.config/Tolvane.settings" ]; then
        echo "the program exited without saving its settings"
        exit 1
    fi

    echo "the program showed its window, closed on its close button and exited with status 0"
    exit 0
fi

program="$1"
scratch="$2"
seconds="${3:-30}"

for tool in xvfb-run xdotool; do
    if ! command -v "$tool" > /dev/null; then
        echo "$tool is missing (scripts/install-deps.sh installs it)"
        exit 1
    fi
done

rm -rf "$scratch"
mkdir -p "$scratch/home"

# The program looks for a JACK server through JACK's library, which makes its metadata store in
# /dev/shm (a fixed place, named after the user) whether or not a server runs. A store that was
# not there before the run is the run's own and goes with it.
jack_store="/dev/shm/jack_db-$(id -u)"
jack_store_was_there=no
[ -e "$jack_store" ] && jack_store_was_there=yes

xvfb-run -a -e "$scratch/xvfb.log" "$0" --under-display "$program" "$scratch" "$seconds"
status=$?

if [ "$jack_store_was_there" = no ] && [ -d "$jack_store" ]; then
    rm -rf "$jack_store"
fi

exit "$status"
