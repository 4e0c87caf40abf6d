#!/usr/bin/env bash
# Takes the pictures of the main window in docs/: the real executable on a display server of its
# own (Xvfb), opened on a folder of a few holiday pictures, at screen scales 1, 1.5 and 2, with an
# 11 pt desktop font; once more with a dark palette, and once with a high-contrast one (white on
# black) and the keyboard focus on the Rename button.
#
# The desktop font and the palette come the way a Plasma desktop gives them to every Qt program:
# the toolkit's own KDE platform theme (part of Qt's generic Unix themes, chosen when
# XDG_CURRENT_DESKTOP names KDE) reads the font, the widget style and the colour scheme from
# kdeglobals in XDG_CONFIG_HOME. Here that is a scratch folder, so nothing of the user's own
# desktop or settings is read or written. The screen scale is QT_SCALE_FACTOR.
#
# Usage: scripts/screenshots.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
program="$root/$build/src/app/varnoke"
[[ -x "$program" ]] || { echo "screenshots: build the program first ($program)" >&2; exit 1; }
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing; run scripts/setup.sh" >&2; exit 1; }
done

# The tree shows every folder on the way to the pictures and their neighbours. Where the system
# lets it, the script runs in a mount namespace of its own with an empty /home, so the pictures
# lie in a home folder as a user's do, and nothing of this machine shows beside them.
if [[ -z ${VARNOKE_SHOTS_NAMESPACE:-} ]] && unshare --mount --map-root-user true 2>/dev/null; then
    export VARNOKE_SHOTS_NAMESPACE=1
    exec unshare --mount --map-root-user "$0" "$@"
fi
if [[ -n ${VARNOKE_SHOTS_NAMESPACE:-} ]] && mount -t tmpfs -o mode=0755 tmpfs /home 2>/dev/null; then
    scratch=/home/sam
    mkdir -p "$scratch"
else
    scratch=$(mktemp -d)
fi
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

# The tree shows the folder's neighbours: a few more of the user's own, and nothing else of the
# scratch folder (the desktops' folders are hidden ones).
pictures="$scratch/Pictures/Holiday 2024"
mkdir -p "$pictures" "$scratch"/{Desktop,Documents,Downloads,Music,Videos} \
    "$scratch/Pictures/"{Archive,Backgrounds,Camera,Family,"Holiday 2022","Holiday 2023"}
for name in IMG_4711.JPG IMG_4712.JPG IMG_4713.JPG IMG_4714.JPG IMG_4720.JPG beach.jpg \
    "sunset over the bay.jpg" notes.txt; do
    : >"$pictures/$name"
done

# One desktop: the font, the style and, for the dark and the high-contrast ones, the colours.
desktop() {
    local config="$scratch/.$1/config"
    mkdir -p "$config"
    {
        printf '[General]\nfont=DejaVu Sans,11,-1,5,50,0,0,0,0,0\n\n[KDE]\nwidgetStyle=Fusion\n'
        if [[ $1 == contrast ]]; then
            # White on black everywhere, the selection in cyan with black text on it.
            for group in Window Button View Tooltip; do
                printf '\n[Colors:%s]\nBackgroundNormal=0,0,0\nBackgroundAlternate=0,0,0\n' "$group"
                printf 'ForegroundNormal=255,255,255\nForegroundInactive=170,170,170\n'
                printf 'ForegroundLink=255,255,0\nForegroundVisited=255,128,255\n'
            done
            printf '\n[Colors:Selection]\nBackgroundNormal=26,235,255\nBackgroundAlternate=26,235,255\n'
            printf 'ForegroundNormal=0,0,0\nForegroundInactive=0,0,0\n'
        fi
        if [[ $1 == dark ]]; then
            # A dark colour scheme: window, buttons, views, selection and tool tips.
            for group in Window Button View Tooltip; do
                background=49,54,59
                [[ $group == View ]] && background=35,38,41
                printf '\n[Colors:%s]\nBackgroundNormal=%s\nBackgroundAlternate=49,54,59\n' \
                    "$group" "$background"
                printf 'ForegroundNormal=239,240,241\nForegroundInactive=161,169,177\n'
                printf 'ForegroundLink=41,128,185\nForegroundVisited=127,140,141\n'
            done
            printf '\n[Colors:Selection]\nBackgroundNormal=61,174,233\nBackgroundAlternate=29,153,243\n'
            printf 'ForegroundNormal=239,240,241\nForegroundInactive=239,240,241\n'
        fi
    } >"$config/kdeglobals"
    echo "$config"
}

# shot <file> <scale> <desktop> [key...]: the keys (xdotool's names) are pressed in the window
# once it is up, before the picture is taken.
shot() {
    local file=$1 scale=$2 config
    local keys=("${@:4}")
    config=$(desktop "$3")
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
        XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 XDG_CONFIG_HOME="$config" \
        XDG_STATE_HOME="$scratch/.$3/state" XDG_CONFIG_DIRS="$scratch/.none" HOME="$scratch/.home" \
        "$program" "$pictures" >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Varnoke' | head -n 1)
    # The tree lists its folders in the background; it has scrolled to the folder once they are in.
    sleep 3
    if ((${#keys[@]})); then
        # No window manager runs here to give the window the input focus when it maps.
        xdotool windowfocus --sync "$window"
        xdotool key --delay 100 "${keys[@]}"
        sleep 0.5
    fi
    import -window "$window" "$root/docs/$file"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "docs/$file"
}

shot screenshot.png 1 light
shot screenshot-scale1.5.png 1.5 light
shot screenshot-scale2.png 2 light
shot screenshot-dark.png 1 dark
# The window opened on a folder starts with the focus in the new name; six steps on (Exit, the
# chosen duplicate rule, the digits, Enable, the file mask) it is on Rename, the default button.
shot screenshot-contrast.png 1 contrast Tab Tab Tab Tab Tab Tab
