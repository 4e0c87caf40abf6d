#!/usr/bin/env bash
# Times the real program on Xvfb as a user meets it, each case repeated and printed per run:
#   named  start to a shown window with N files named on the command line (as a file manager's
#          "Open With" passes them), every one of them selected
#   enter  Enter in the New name field to the program's exit, renaming the N files of a folder
#          named on the command line (all selected), beside a perl loop renaming the same names
#          the way perl's rename does (no replacing: an existing name is skipped)
# Builds Varnoke with optimization into build-bench/ (or VARNOKE_BENCH_BUILD). Files go to
# /dev/shm (--fs tmpfs, the default) or the temporary folder (--fs disk). N files named on a
# command line must fit the kernel's argument limit (`getconf ARG_MAX`); raise it with
# `ulimit -s` for 100,000.
# Usage: bench/window_timings_on_xvfb.sh [--files 10000] [--reps 3] [--fs tmpfs|disk]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${VARNOKE_ON_XVFB:-}" != 1 ]; then
    ./scripts/setup.sh
    build="${VARNOKE_BENCH_BUILD:-build-bench}"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOKE_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target varnoke
    export VARNOKE_ON_XVFB=1 VARNOKE_BIN="$(pwd)/$build/src/app/varnoke"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

files=10000 reps=3 fs=tmpfs
while [ $# -gt 1 ]; do
    case "$1" in
        --files) files=$2 ;;
        --reps) reps=$2 ;;
        --fs) fs=$2 ;;
    esac
    shift 2
done
base=/dev/shm
[ "$fs" = disk ] && base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/varnoke-timing-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

make_files() { # folder count
    rm -rf "$1"
    mkdir -p "$1"
    (cd "$1" && seq -f 'IMG_%06g.JPG' 1 "$2" | xargs touch)
}

now() { date +%s.%N; }

shown() { # pid: waits until the program's window is shown
    until xdotool search --onlyvisible --pid "$1" --name Varnoke >/dev/null 2>&1; do
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.01
    done
}

for run in $(seq 1 "$reps"); do
    make_files "$work/named" "$files"
    mapfile -t named < <(find "$work/named" -type f | sort)
    start=$(now)
    "$VARNOKE_BIN" "${named[@]}" >/dev/null 2>&1 &
    pid=$!
    shown "$pid"
    end=$(now)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "named/$files/$fs run $run: shown with all selected after $(echo "$end - $start" | bc) s"
done

for run in $(seq 1 "$reps"); do
    make_files "$work/folder" "$files"
    "$VARNOKE_BIN" "$work/folder" >/dev/null 2>&1 &
    pid=$!
    shown "$pid"
    sleep 1
    # The New name field, then Enter: the default button renames and the program ends.
    xdotool mousemove 100 190 click 1
    sleep 0.3
    xdotool type --delay 20 Holiday
    sleep 0.3
    start=$(now)
    xdotool key Return
    while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
    end=$(now)
    left=$(find "$work/folder" -name 'IMG_*' | wc -l)
    program=$(echo "$end - $start" | bc)

    make_files "$work/folder" "$files"
    start=$(now)
    (cd "$work/folder" && ls | perl -e 'my $i = 1; while (<STDIN>) { chomp;
        my $new = sprintf("Holiday%03d.JPG", $i++); next if -e $new; rename $_, $new; }')
    end=$(now)
    echo "enter/$files/$fs run $run: Varnoke $program s (files left unrenamed: $left)," \
        "perl loop $(echo "$end - $start" | bc) s"
done
