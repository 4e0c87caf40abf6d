#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize). Warnings are errors
# when CI is set.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DVARNOKE_SANITIZE=ON)
fi
if [ "${CI:-}" = "true" ]; then
    flags+=(-DVARNOKE_WERROR=ON)
fi

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
