#!/usr/bin/env bash
# Checks that the built program runs on Wayland itself rather than through XWayland. It starts a
# compositor of its own (weston, headless, drawing into memory with pixman, no XWayland) and the
# program on a scratch folder of three pictures, with Qt's Wayland platform and no X display,
# and fails unless
#   - the program talks Wayland and names its window after the desktop entry (the app id, by
#     which a shell finds the entry's name and icon), as its own Wayland log shows;
#   - a picture of the output shows the window, drawn (not one plain colour) where the desktop
#     was before;
#   - its window started once more on two of the files, by the test suite's driver (which
#     starts it as the program does), renames them when the name is typed and Enter pressed,
#     and the run ends by itself.
# The picture is kept (build/wayland.png unless --screenshot names another file). Every wait has
# a time limit; nothing outside a scratch folder is written but the picture.
#
# Usage: scripts/check-wayland.sh [--program FILE] [--driver FILE] [--screenshot FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

program=$PWD/build/src/app/varnoke
driver=$PWD/build/tests/drive_window
screenshot=$PWD/build/wayland.png
while [[ $# -gt 0 ]]; do
    case $1 in
    --program) program=$(realpath -m -- "${2:?}") && shift 2 ;;
    --driver) driver=$(realpath -m -- "${2:?}") && shift 2 ;;
    --screenshot) screenshot=$(realpath -m -- "${2:?}") && shift 2 ;;
    *)
        echo "usage: scripts/check-wayland.sh [--program FILE] [--driver FILE] [--screenshot FILE]" >&2
        exit 2
        ;;
    esac
done

scratch=
weston_pid=
client_pid=
failed() {
    echo "check-wayland: $*" >&2
    exit 1
}
# The same, with the end of weston's log.
weston_failed() {
    echo "--- the end of weston's log:" >&2
    tail -n 15 "$scratch/weston.log" >&2 || true
    failed "$@"
}
cleanup() {
    [[ -n $client_pid ]] && kill "$client_pid" 2>/dev/null
    [[ -n $weston_pid ]] && kill "$weston_pid" 2>/dev/null
    [[ -n $scratch ]] && rm -rf "$scratch"
    return 0
}
trap cleanup EXIT

# The desktop entry is named by the app id the window has to carry.
app_id=io.github.varnoke.Varnoke
[[ -f data/$app_id.desktop ]] || failed "data/$app_id.desktop is missing"
[[ -x $program ]] || failed "build the program first ($program)"
[[ -x $driver ]] || failed "build the tests first ($driver)"
for tool in weston weston-screenshooter identify compare timeout; do
    command -v "$tool" >/dev/null || failed "$tool is missing: run scripts/setup.sh"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-wayland.XXXXXX")
# The compositor's socket lives in a runtime folder of this run alone, which Wayland wants
# private to its user. Home, settings, state and caches are scratch too, for weston's clients
# as for the program, so no one's own settings are read or changed.
mkdir -m 0700 "$scratch/runtime"
mkdir -p "$scratch/home" "$scratch/pictures"
export XDG_RUNTIME_DIR=$scratch/runtime WAYLAND_DISPLAY=varnoke-check
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_CONFIG_DIRS=$scratch/xdg
export XDG_STATE_HOME=$scratch/home/state XDG_CACHE_HOME=$scratch/home/cache
export XDG_DATA_HOME=$scratch/home/data LC_ALL=C.UTF-8
# No session bus: the desktop's notifications would offer the batch's Undo and keep the
# program waiting for the answer.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus
# Without an X display there is nothing to fall back to: the window is on Wayland or nowhere.
unset DISPLAY WAYLAND_SOCKET

# Weston 11 and later name the renderer with --renderer and the backend by its short name;
# weston 10 (Debian 12) takes the module's file name and --use-pixman. Without pixman the
# headless backend draws nothing, and the picture would be black. --debug lets
# weston-screenshooter take the picture.
weston_help=$(weston --help 2>&1 || true)
if [[ $weston_help == *--renderer=* ]]; then
    headless=(--backend=headless --renderer=pixman)
else
    headless=(--backend=headless-backend.so --use-pixman)
fi
timeout --foreground --kill-after=5 180 weston "${headless[@]}" --no-config --debug \
    --width=1024 --height=768 --socket="$WAYLAND_DISPLAY" --log="$scratch/weston.log" \
    >"$scratch/weston.out" 2>&1 &
weston_pid=$!
for ((i = 0; i < 100; i++)); do
    [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && break
    kill -0 "$weston_pid" 2>/dev/null ||
        weston_failed "weston ended at start: $(tail -n 5 "$scratch/weston.out")"
    sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || weston_failed "weston opened no socket within 10 s"

# A picture of the whole output, into the file $1.
shots=0
shoot() {
    shots=$((shots + 1))
    local folder=$scratch/shot$shots
    mkdir "$folder"
    (cd "$folder" && timeout 10 weston-screenshooter) >"$folder.log" 2>&1 ||
        weston_failed "weston-screenshooter failed: $(cat "$folder.log")"
    local pictures=("$folder"/*.png)
    [[ -f ${pictures[0]} ]] || failed "weston-screenshooter left no picture"
    mv "${pictures[0]}" "$1"
}
# How many pixels of the picture $2 differ from $1, into $changed (the panel's clock alone
# makes a few thousand).
differing() {
    local count
    count=$(compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true)
    count=${count%% *}
    [[ $count =~ ^[0-9.e+]+$ ]] || failed "compare gave no pixel count: $count"
    changed=$(printf '%.0f' "$count")
}

# The desktop before the window: its shell has drawn the background and the panel once two
# pictures in a row are the same.
shoot "$scratch/before.png"
for ((i = 0;; i++)); do
    sleep 0.5
    shoot "$scratch/again.png"
    differing "$scratch/before.png" "$scratch/again.png"
    if [[ $(identify -format %k "$scratch/again.png") -gt 1 && $changed -lt 4000 ]]; then
        break
    fi
    ((i < 30)) || weston_failed "weston's desktop did not settle within 15 s"
    mv "$scratch/again.png" "$scratch/before.png"
done

for n in 1 2 3; do
    echo "picture $n" >"$scratch/pictures/IMG_$n.JPG"
done
# WAYLAND_DEBUG has the Wayland client library log every request the program makes; its lines
# begin with a time in brackets, and the program's own messages are the others.
WAYLAND_DEBUG=1 QT_QPA_PLATFORM=wayland timeout --foreground --kill-after=5 60 "$program" \
    "$scratch/pictures/IMG_1.JPG" "$scratch/pictures/IMG_2.JPG" \
    >"$scratch/program.out" 2>"$scratch/program.log" &
client_pid=$!

# Waits until the window is in the picture and done drawing: more than 5% of the output changed,
# what changed is drawn in more than 16 colours (text, frames, icons), and the next picture is
# the same.
pixels=$((1024 * 768))
shown=
drawn=
for ((i = 0; i < 40; i++)); do
    sleep 0.5
    if ! kill -0 "$client_pid" 2>/dev/null; then
        messages=$(grep -v '^\[' "$scratch/program.log" | tail -n 10 || true)
        status=0
        wait "$client_pid" || status=$?
        client_pid=
        if [[ $messages == *'Could not find the Qt platform plugin "wayland"'* ]]; then
            failed "Qt's Wayland platform plugin is missing: install qt6-wayland (scripts/setup.sh)"
        fi
        failed "the program ended with status $status before its window showed: $messages"
    fi
    shoot "$scratch/after.png"
    if [[ -n $drawn ]]; then
        differing "$scratch/drawn.png" "$scratch/after.png"
        if ((changed < 4000)); then
            shown=$drawn
            break
        fi
    fi
    drawn=
    differing "$scratch/before.png" "$scratch/after.png"
    ((changed * 20 > pixels)) || continue
    compare -fuzz 5% "$scratch/before.png" "$scratch/after.png" -compose src \
        -highlight-color white -lowlight-color black "$scratch/changed.png" 2>/dev/null || true
    box=$(identify -format %@ "$scratch/changed.png")
    if (($(identify -format %k "$scratch/after.png[$box]") > 16)); then
        drawn=$box
        mv "$scratch/after.png" "$scratch/drawn.png"
    fi
done
if [[ -z $shown ]]; then
    messages=$(grep -v '^\[' "$scratch/program.log" | tail -n 10 || true)
    failed "no drawn window settled on the output within 20 s ($changed of $pixels pixels" \
        "changed); the program said: $messages"
fi

# The log names an object as interface@id up to libwayland 1.22 (Debian 12), as interface#id
# from 1.23 on (Debian 13).
grep -q -E 'wl_display[@#]1\.get_registry' "$scratch/program.log" ||
    failed "the program's window showed, but not through Wayland (no Wayland log)"
set_app_id='xdg_toplevel[@#][0-9]+\.set_app_id\("[^"]*"\)'
id_requests=$(grep -o -E "$set_app_id" "$scratch/program.log" || true)
[[ -n $id_requests ]] || failed "the program's window has no app id (no xdg_toplevel.set_app_id)"
last_id=${id_requests##*set_app_id(\"}
last_id=${last_id%\")}
[[ $last_id == "$app_id" ]] || failed "the window's app id is \"$last_id\", not \"$app_id\""

mkdir -p "$(dirname "$screenshot")"
cp "$scratch/after.png" "$screenshot"
echo "check-wayland: the window ($shown) talks Wayland with app id $app_id; picture: $screenshot"
kill "$client_pid" 2>/dev/null || true
wait "$client_pid" 2>/dev/null || true
client_pid=

# Started on files, the window takes the name typed and Enter, renames them as the Rename button
# does, closes after its batch, and the run ends by itself. The headless compositor has no
# keyboard, so no text input for an input method to talk to: Qt's Wayland input context, asked
# about it as the typed keys arrive, would crash on the missing seat; without an input method the
# keys go to the window as a keyboard's do.
status=0
QT_IM_MODULE=none QT_QPA_PLATFORM=wayland \
    timeout --foreground --kill-after=5 30 "$driver" rename Holiday \
    "$scratch/pictures/IMG_1.JPG" "$scratch/pictures/IMG_2.JPG" \
    >"$scratch/rename.out" 2>"$scratch/rename.log" || status=$?
((status != 124)) || failed "the program did not end by itself within 30 s of renaming"
((status == 0)) ||
    failed "the rename run ended with status $status: $(tail -n 5 "$scratch/rename.log")"
listing=$(cd "$scratch/pictures" && grep -H . -- *)
expected=$'Holiday001.JPG:picture 1\nHoliday002.JPG:picture 2\nIMG_3.JPG:picture 3'
[[ $listing == "$expected" ]] || failed "the rename left the folder as"$'\n'"$listing"
echo "check-wayland: the window renamed IMG_1.JPG and IMG_2.JPG to Holiday001.JPG, Holiday002.JPG"

# Weston ends on SIGTERM with status 0.
kill "$weston_pid"
for ((i = 0; i < 100; i++)); do
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$weston_pid" 2>/dev/null; then
    weston_failed "weston did not end within 10 s of SIGTERM"
fi
status=0
wait "$weston_pid" || status=$?
weston_pid=
((status == 0)) || weston_failed "weston ended with status $status"
