#!/usr/bin/env bash
# Times Enter to exit for two builds of the program side by side: each round runs the "enter"
# case of window_timings_on_xvfb.sh once with each program, one after the other, so that both
# meet the same load; perl's rename and the bare perl loop run beside each. Prints every run,
# then for each program (and for perl's rename beside it) the median and the range of the runs.
# Usage: bench/compare_enter_timings.sh BEFORE AFTER [--files 10000] [--rounds 5]
#            [--fs tmpfs|disk]
# BEFORE and AFTER are built programs (build-bench/src/app/varnoke of two trees).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,7p' "$0" >&2; exit 2; }
before=$1 after=$2
shift 2
files=10000 rounds=5 fs=tmpfs
while [ $# -gt 1 ]; do
    case "$1" in
        --files) files=$2 ;;
        --rounds) rounds=$2 ;;
        --fs) fs=$2 ;;
    esac
    shift 2
done
runs=$(mktemp)
trap 'rm -f "$runs"' EXIT
for round in $(seq "$rounds"); do
    for which in before after; do
        program=$before
        [ "$which" = after ] && program=$after
        VARNOKE_ON_XVFB=1 VARNOKE_BIN=$program \
            xvfb-run -a -s "-screen 0 1280x1024x24" bench/window_timings_on_xvfb.sh \
            --files "$files" --reps 1 --fs "$fs" --cases enter \
            | grep '^enter/' | sed "s|run 1|$which round $round|" | tee -a "$runs"
    done
done
# "median (lowest-highest)" of the numbers on standard input.
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f s (%.3f-%.3f)\n", m, v[1], v[NR] }'
}
for which in before after; do
    echo "$which: Varnoke $(grep " $which " "$runs" | sed -E 's/.*Varnoke ([0-9.]+) s.*/\1/' | summary)," \
        "perl's rename $(grep " $which " "$runs" | grep "perl's rename" \
            | sed -E "s/.*perl's rename ([0-9.]+) s.*/\1/" | summary)"
done
