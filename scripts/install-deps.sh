#!/usr/bin/env bash
# Installs everything Tolvane needs to build, run and test on Debian 12.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive

$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config \
    juce-modules-source \
    libasound2-dev libjack-jackd2-dev \
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev \
    libxcursor-dev libgl-dev fonts-dejavu-core \
    libgtest-dev libbenchmark-dev \
    clang libclang-rt-14-dev \
    xvfb xauth xdotool
