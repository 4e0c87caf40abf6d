#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. With --sanitize the build and the run
# use AddressSanitizer and UndefinedBehaviorSanitizer; with --sanitize=thread, ThreadSanitizer
# (build-tsan/), where any report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh "$@"

dir=build
run=()
case "${1:-}" in
--sanitize)
    dir=build-sanitize
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
--sanitize=thread)
    dir=build-tsan
    # Every program the tests start inherits these: a report fails the program that made it,
    # and the suppressions name the libraries of Qt and GLib, which are not built with the
    # sanitizer (each says why). The preload keeps QProcess's vfork-like clone() out of the
    # sanitizer's fork handling, which would otherwise end the test (vforkclone.cpp says how).
    c++ -std=c++20 -O2 -Wall -Wextra -Werror -shared -fPIC -o "$dir/libvforkclone.so" \
        scripts/tsan/vforkclone.cpp -ldl
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan/suppressions.txt"
    export LD_PRELOAD="$PWD/$dir/libvforkclone.so${LD_PRELOAD:+:$LD_PRELOAD}"
    # The sanitizer's runtime cannot lay out its shadow memory under the wider address space
    # randomization of newer kernels (vm.mmap_rnd_bits above 28): the run goes without it.
    bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)
    if [ "$bits" -gt 28 ]; then
        run=(setarch "$(uname -m)" -R)
    fi
    ;;
esac
"${run[@]}" ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
