#!/usr/bin/env bash
# Configures and builds into build/, or with --sanitize into build-sanitize/ (AddressSanitizer
# and UndefinedBehaviorSanitizer), or with --sanitize=thread into build-tsan/ (ThreadSanitizer).
# Warnings are errors when CI is set.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
"") ;;
--sanitize)
    dir=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DVARNOKE_SANITIZE=ON)
    ;;
--sanitize=thread)
    dir=build-tsan
    # g++, whatever CXX says (cmake/VarnokeFlags.cmake tells why). The benchmarks time optimized
    # code and have nothing to say under the sanitizer.
    flags=(-DCMAKE_BUILD_TYPE=Debug -DVARNOKE_SANITIZE=thread -DCMAKE_CXX_COMPILER=g++
        -DVARNOKE_BUILD_BENCH=OFF)
    ;;
*)
    echo "usage: scripts/build.sh [--sanitize | --sanitize=thread]" >&2
    exit 2
    ;;
esac
if [ "${CI:-}" = "true" ]; then
    flags+=(-DVARNOKE_WERROR=ON)
fi

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
