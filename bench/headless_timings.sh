#!/usr/bin/env bash
# Times the rename without a window as a script meets it, each case repeated and printed per
# run, with the peak resident memory: the dry run and the rename of the N files of a folder
# (named as the one item), the undo of the last rename, and beside them perl's rename
# (Debian's file-rename, where it is installed) with and without -n, given the same names in
# the same order on its standard input and making the same new names. Every rename runs on a
# folder made afresh, its journal beside it. No display is needed.
# Builds Varnoke with optimization into build-bench/ (or VARNOKE_BENCH_BUILD), unless
# VARNOKE_BIN names a program to time. Files go to /dev/shm (--fs tmpfs, the default) or the
# temporary folder (--fs disk).
# Usage: bench/headless_timings.sh [--files 100000] [--reps 3] [--fs tmpfs|disk]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VARNOKE_BIN:-}" ]; then
    ./scripts/setup.sh
    build="${VARNOKE_BENCH_BUILD:-build-bench}"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOKE_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target varnoke
    VARNOKE_BIN="$(pwd)/$build/src/app/varnoke"
fi

files=100000 reps=3 fs=tmpfs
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
work=$(mktemp -d "$base/varnoke-headless-XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"

# The folder afresh: N empty files IMG_000001.JPG ..., and an empty journal.
make_folder() {
    rm -rf "$work/p" "$work/state"
    mkdir -p "$work/p"
    (cd "$work/p" && seq -f 'IMG_%06g.JPG' 1 "$files" | xargs touch)
}
# Runs the command, prints its wall time and peak memory, and fails on a failing command.
timed() {
    local label=$1
    shift
    /usr/bin/time -f "$label: %e s, %M KB" "$@" >/dev/null 2>"$work/time" \
        || { cat "$work/time" >&2; exit 1; }
    tail -n 1 "$work/time"
}
count() { find "$work/p" -maxdepth 1 -name "$1" | wc -l; }
# perl's rename over the folder's names in the program's order, numbered as the program does;
# its arguments go before the expression (-n).
cat >"$work/perl-rename" <<'SCRIPT'
#!/usr/bin/env bash
cd "$1" && shift
find . -maxdepth 1 -type f -printf '%f\0' | LC_ALL=C sort -z \
    | rename -0 "$@" 's/^.*?(\.[^.]*)?$/sprintf("Holiday%06d%s", ++$::n, $1 \/\/ "")/e'
SCRIPT
chmod +x "$work/perl-rename"
have_rename=
rename --version 2>/dev/null | grep -q File::Rename && have_rename=1

echo "$files empty files on $fs ($(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg))"
make_folder
for _ in $(seq "$reps"); do
    timed "varnoke --dry-run" "$VARNOKE_BIN" --rename Holiday --digits 6 --dry-run -- "$work/p"
done
if [ -n "$have_rename" ]; then
    for _ in $(seq "$reps"); do timed "rename -n" "$work/perl-rename" "$work/p" -n; done
fi
for _ in $(seq "$reps"); do
    make_folder
    timed "varnoke --rename" "$VARNOKE_BIN" --rename Holiday --digits 6 -- "$work/p"
    [ "$(count 'Holiday*')" -eq "$files" ] || { echo "not every file was renamed" >&2; exit 1; }
done
timed "varnoke --undo" "$VARNOKE_BIN" --undo
[ "$(count 'IMG_*')" -eq "$files" ] || { echo "not every file went back" >&2; exit 1; }
if [ -n "$have_rename" ]; then
    for _ in $(seq "$reps"); do
        make_folder
        timed "rename" "$work/perl-rename" "$work/p"
        [ "$(count 'Holiday*')" -eq "$files" ] || { echo "rename left files" >&2; exit 1; }
    done
fi
