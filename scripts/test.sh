#!/usr/bin/env bash
# Builds everything and runs the whole test suite; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORINE_BUILD_TESTS=ON
cmake --build build-tests
ctest --test-dir build-tests --output-on-failure -j "$(nproc)"
