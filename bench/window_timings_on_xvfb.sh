#!/usr/bin/env bash
# Times the real program on Xvfb as a user meets it, each case repeated and printed per run:
#   named  start to a shown window with N files named on the command line (as a file manager's
#          "Open With" passes them), every one of them selected
#   enter  Enter in the New name field to the program's exit, renaming the N files of a folder
#          named on the command line (all selected), beside perl's rename (Debian's file-rename,
#          names read from its standard input, where it is installed) and a bare perl loop doing
#          what it does without its expression and options (no replacing: a taken name is
#          skipped), each over the same names in a folder made afresh
#   preview  the program opened on a folder of N files (all selected) and a name typed, then the
#          preview opened with Ctrl+P, then a key typed in New name for it to follow: the
#          resident memory (VmRSS, once the program is idle) and its peak so far (VmHWM) before
#          the preview, with it open, and after it followed
# Each run also gives the program's peak resident memory (VmHWM, read until it ends).
# Builds Varnoke with optimization into build-bench/ (or VARNOKE_BENCH_BUILD). Files go to
# /dev/shm (--fs tmpfs, the default) or the temporary folder (--fs disk). N files named on a
# command line must fit the kernel's argument limit (`getconf ARG_MAX`); raise it with
# `ulimit -s` for 100,000.
# Usage: bench/window_timings_on_xvfb.sh [--files 10000] [--reps 3] [--fs tmpfs|disk]
#            [--cases named,enter,preview]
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

files=10000 reps=3 fs=tmpfs cases=named,enter
while [ $# -gt 1 ]; do
    case "$1" in
        --files) files=$2 ;;
        --reps) reps=$2 ;;
        --fs) fs=$2 ;;
        --cases) cases=$2 ;;
    esac
    shift 2
done
base=/dev/shm
[ "$fs" = disk ] && base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/varnoke-timing-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
# No session bus: where the desktop's notifications offer buttons, the program would wait for
# an answer to the Undo it offers after the batch.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

make_files() { # folder count
    rm -rf "$1"
    mkdir -p "$1"
    (cd "$1" && seq -f 'IMG_%06g.JPG' 1 "$2" | xargs touch)
}

now() { date +%s.%N; }

peak() { # pid: sets kb to the process's peak resident memory so far (read without a new process)
    local key value rest
    { while read -r key value rest; do
        [ "$key" = VmHWM: ] && kb=$value && return 0
    done <"/proc/$1/status"; } 2>/dev/null
    return 1
}

resident() { # pid: prints "RSS MB (peak MB)" now
    local key value rest rss=0 hwm=0
    while read -r key value rest; do
        [ "$key" = VmRSS: ] && rss=$value
        [ "$key" = VmHWM: ] && hwm=$value
    done <"/proc/$1/status"
    echo "$(mb "$rss") MB (peak $(mb "$hwm") MB)"
}

mb() { echo "scale=1; $1 / 1024" | bc; }

shown() { # pid: waits until the program's window is shown
    until xdotool search --onlyvisible --pid "$1" --name Varnoke >/dev/null 2>&1; do
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.01
    done
}

for run in $(seq 1 "$reps"); do
    [[ ",$cases," == *,named,* ]] || break
    make_files "$work/named" "$files"
    mapfile -t named < <(find "$work/named" -type f | sort)
    start=$(now)
    "$VARNOKE_BIN" "${named[@]}" >/dev/null 2>&1 &
    pid=$!
    shown "$pid"
    end=$(now)
    sleep 1
    peak "$pid"
    memory=$(mb "$kb")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "named/$files/$fs run $run: shown with all selected after $(echo "$end - $start" | bc) s," \
        "peak memory ${memory} MB"
done

settled() { # pid seconds: waits that long after the program last used more processor time
    local last=-1 now
    while :; do
        now=$(awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null) || return 1
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep "$2"
    done
}

for run in $(seq 1 "$reps"); do
    [[ ",$cases," == *,preview,* ]] || break
    make_files "$work/folder" "$files"
    "$VARNOKE_BIN" "$work/folder" >/dev/null 2>&1 &
    pid=$!
    shown "$pid"
    settled "$pid" 0.5
    main=$(xdotool search --onlyvisible --pid "$pid" --name Varnoke | head -n 1)
    xdotool windowfocus --sync "$main"
    xdotool type --delay 20 Holiday
    settled "$pid" 0.5
    without=$(resident "$pid")
    xdotool key ctrl+p
    until xdotool search --onlyvisible --pid "$pid" --name "Preview - Varnoke" >/dev/null 2>&1; do
        sleep 0.01
    done
    settled "$pid" 0.5
    open=$(resident "$pid")
    # The main window takes the keyboard again; New name has the focus there.
    xdotool windowfocus --sync "$main"
    xdotool type --delay 20 x
    settled "$pid" 0.5
    followed=$(resident "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "preview/$files/$fs run $run: memory without the preview $without," \
        "with it open $open, after it followed a key $followed"
done

for run in $(seq 1 "$reps"); do
    [[ ",$cases," == *,enter,* ]] || break
    make_files "$work/folder" "$files"
    "$VARNOKE_BIN" "$work/folder" >/dev/null 2>&1 &
    pid=$!
    shown "$pid"
    sleep 1
    # Opened on a folder, the window has the New name field focused; with no window manager the
    # window is given the keyboard, then the name and Enter: the default button renames and the
    # program ends. (A click at a fixed place would miss the field once the layout follows the
    # desktop's font.)
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --pid "$pid" --name Varnoke | head -n 1)"
    sleep 0.3
    xdotool type --delay 20 Holiday
    sleep 0.3
    start=$(now)
    xdotool key Return
    kb=0
    while kill -0 "$pid" 2>/dev/null; do
        peak "$pid" || true
        sleep 0.005
    done
    end=$(now)
    memory=$(mb "$kb")
    left=$(find "$work/folder" -name 'IMG_*' | wc -l)
    program=$(echo "$end - $start" | bc)

    tool=
    if command -v file-rename >/dev/null; then
        make_files "$work/folder" "$files"
        start=$(now)
        (cd "$work/folder" && ls | file-rename 's/^IMG_(\d+)/Holiday$1/')
        end=$(now)
        tool=", perl's rename $(echo "$end - $start" | bc) s"
    fi

    make_files "$work/folder" "$files"
    start=$(now)
    (cd "$work/folder" && ls | perl -e 'my $i = 1; while (<STDIN>) { chomp;
        my $new = sprintf("Holiday%03d.JPG", $i++); next if -e $new; rename $_, $new; }')
    end=$(now)
    echo "enter/$files/$fs run $run: Varnoke $program s (files left unrenamed: $left," \
        "peak memory ${memory} MB)$tool," \
        "perl loop $(echo "$end - $start" | bc) s"
done
