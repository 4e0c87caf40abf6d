#!/usr/bin/env bash
# Builds the benchmarks with optimization (into build-bench/, or the folder named by
# VARNOKE_BENCH_BUILD) and runs bench_window on a real X display server (Xvfb, from the setup
# script), where every change of the mouse pointer and every repaint is a request to the
# server, which the offscreen platform does not show. Arguments go to the benchmark, e.g.
#   bench/window_on_xvfb.sh --list 100000 --batch 10000 --fs tmpfs
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build="${VARNOKE_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOKE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_window
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$build/bench/bench_window" "$@"
