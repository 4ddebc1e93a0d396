#!/usr/bin/env bash
# Builds everything and runs the whole test suite three times: in the release build as it ships,
# with AddressSanitizer and UndefinedBehaviorSanitizer (with a bounded run of every fuzz target),
# and with ThreadSanitizer. VELORINE_SANITIZERS=0 runs the release suite alone. Every suite goes
# to the end; exits non-zero when any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
failed=()

# One build tree: configure, build, run its tests.
run_suite() {
    local name=$1 dir=$2
    shift 2
    echo "=== ${name}"
    if cmake -S . -B "$dir" -G Ninja -DVELORINE_BUILD_TESTS=ON "$@" \
        && cmake --build "$dir" \
        && ctest --test-dir "$dir" --output-on-failure -j "$jobs"; then
        return 0
    fi
    failed+=("$name")
}

# A finding stops the test process at once, with a stack; LeakSanitizer runs with AddressSanitizer.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-suppressions.txt

run_suite "release" build-tests -DCMAKE_BUILD_TYPE=Release

if [ "${VELORINE_SANITIZERS:-1}" = 1 ]; then
    CC=clang CXX=clang++ run_suite "address and undefined-behaviour sanitizers" build-asan \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORINE_SANITIZER=address
    CC=clang CXX=clang++ run_suite "thread sanitizer" build-tsan \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORINE_SANITIZER=thread
fi

if [ ${#failed[@]} -gt 0 ]; then
    printf 'Failed: %s\n' "${failed[@]}"
    exit 1
fi
