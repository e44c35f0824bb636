#!/usr/bin/env bash
# Installs everything Tolvane needs to build, run and test on Debian 12.
#
# Only what is missing is installed: when every package is there already, nothing is fetched and
# nothing needs root (no sudo, no network). When something is missing, the package lists are
# brought up to date first and the missing packages installed, through sudo unless run as root.
# When another program holds the package manager (an update running elsewhere), this waits for
# it, up to ten minutes, instead of failing at once.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
    libxcursor-dev libgl-dev fonts-dejavu-core
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool
)

missing=()

for package in "${packages[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
    [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "All ${#packages[@]} packages Tolvane needs are installed."
    exit 0
fi

echo "Installing: ${missing[*]}"

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    SUDO=(sudo)
fi

lock_wait_seconds=600

# apt-get waits for dpkg's lock by itself when told to; the lock on the package lists, which
# 'apt-get update' takes, it does not wait for, so an update that finds it held is tried again.
apt_get() {
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@"
}

update_lists() {
    local waited=0 log
    log="$(mktemp)"

    while true; do
        if apt_get update 2>&1 | tee "$log"; then
            rm -f "$log"
            return 0
        fi

        if ! grep -q 'Could not get lock' "$log" || [ "$waited" -ge "$lock_wait_seconds" ]; then
            rm -f "$log"
            return 1
        fi

        echo "Another program is using the package manager; waiting for it ..."
        sleep 5
        waited=$((waited + 5))
    done
}

update_lists
apt_get install -y --no-install-recommends "${missing[@]}"
