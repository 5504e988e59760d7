#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build and test Quenz. Does nothing when they are
# all present already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git mold
    juce-modules-source fst-dev
    nlohmann-json3-dev libfmt-dev libspdlog-dev
    libconcurrentqueue-dev libreaderwriterqueue-dev libsamplerate0-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core
    fonts-inter
    libx11-dev libxtst-dev xvfb xauth x11-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
