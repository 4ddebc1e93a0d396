#!/usr/bin/env bash
# Refreshes the editor screenshot in the README (docs/editor.png). The editor window test opens
# the plug-in's editor through the VST3 test host under a virtual X server and keeps what the
# screen shows in the build tree; this copies that picture into the documentation.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORINE_BUILD_TESTS=ON
cmake --build build-tests --target velorine_host_tests

screenshot=build-tests/rendered/editor-window.png
rm -f "$screenshot"
ctest --test-dir build-tests -R '^host\.EditorWindow$' --output-on-failure

mkdir -p docs
cp "$screenshot" docs/editor.png
echo "Updated docs/editor.png"
