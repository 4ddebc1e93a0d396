#!/usr/bin/env bash
# Installs the Debian packages that building and testing Velorine needs; does nothing when all
# of them are already there. Runs as root or through sudo.
set -euo pipefail

packages=(
    g++ cmake ninja-build ccache pkg-config patch
    clang libclang-rt-dev lld
    juce-modules-source
    libgtest-dev libbenchmark-dev
    xvfb xauth x11-apps libx11-dev fonts-dejavu-core
    python3 python3-pil
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
