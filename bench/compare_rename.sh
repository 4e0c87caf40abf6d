#!/usr/bin/env bash
# Builds the rename benchmark with optimization (into build-bench/, or the folder named by
# VARNOKE_BENCH_BUILD) and runs it: the engine beside a plain renameat2 loop over the same
# names, for 1,000, 10,000 and 100,000 files on tmpfs and on the disk. Arguments go to the
# benchmark, for example
#   bench/compare_rename.sh --sizes 1000,10000 --fs tmpfs --reps 3
# Each case line gives the engine, the plain loop, the bare MoveFileA loop and the plan (which
# changes nothing), each ratio labelled with what it compares. The last lines are the engine's
# ratios, one per case, as in: engine/none/100000/tmpfs: 1.31x plain loop
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build="${VARNOKE_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOKE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_rename
exec "$build/bench/bench_rename" "$@"
