#!/usr/bin/env bash
# Installs what the build needs, builds the plug-in and copies Velorine.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORINE_BUILD_TESTS=OFF
cmake --build build --target Velorine_VST3

bundle=$(find build -type d -name Velorine.vst3 -path '*VST3*' | head -n 1)
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Velorine.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Velorine.vst3"
