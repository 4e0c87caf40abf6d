#!/usr/bin/env bash
# Takes the pictures of the window in docs/ as a user sees it: the real executable on a display
# server of its own (Xvfb) with a window manager (openbox), so the window has a frame and is
# placed as on a desktop, in a home folder that looks lived in. The window is opened on a
# holiday's pictures copied off a camera, with the pictures selected and a new name typed, so
# the status line says what the batch will do.
#
# The desktop font and the palette come the way a Plasma desktop gives them to every Qt program:
# the toolkit's own KDE platform theme (part of Qt's generic Unix themes, chosen when
# XDG_CURRENT_DESKTOP names KDE) reads the font, the widget style and the colour scheme from
# kdeglobals in XDG_CONFIG_HOME. Here that is a scratch folder, so nothing of the user's own
# desktop or settings is read or written. The screen scale is QT_SCALE_FACTOR.
#
# Usage: scripts/screenshots.sh [--build DIR] [--out DIR] [--list] [PICTURE...]
#   --build DIR  the build folder (default: build; a lone folder argument is taken as it too)
#   --out DIR    where the pictures go (default: docs)
#   --list       names every picture and what it shows, and ends
#   PICTURE      takes only these (by file name, with or without .png); default: all of them
# Folders are taken relative to the source tree.
# It prints each file it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build
out=docs
wanted=()
list_only=
while (($#)); do
    case $1 in
        --build) build=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --list) list_only=1; shift ;;
        -h | --help) sed -n '14,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "screenshots: unknown option $1" >&2; exit 2 ;;
        *)
            if [[ -d $1 && -x $1/src/app/varnoke ]]; then build=$1; else wanted+=("${1%.png}"); fi
            shift
            ;;
    esac
done
program="$root/$build/src/app/varnoke"
[[ $out == /* ]] || out="$root/$out"

# The pictures: file, screen, scale, desktop, language, what is done in the window, and what the
# picture shows. A desktop is one of desktop()'s. "window" takes the window with its frame, as
# a user sees it and without the empty desktop around it; "screen" takes the whole screen where
# the picture is about where the windows are: how the window fits on a small or scaled screen,
# and where the preview opens beside it.
pictures_table() {
    cat <<'EOF'
screenshot.png 1600x1000 1 light en window -|the main window at an 11 pt desktop font
screenshot-default-font.png 1600x1000 1 plain en window -|the desktop's default font, none configured
screenshot-scale1.5.png 1600x1000 1.5 light en window -|screen scale 1.5
screenshot-scale2.png 1600x1000 2 light en screen -|screen scale 2 (the whole screen)
screenshot-dark.png 1600x1000 1 dark en window -|a dark colour scheme
screenshot-contrast.png 1600x1000 1 contrast en window focus-rename|a high-contrast scheme, the keyboard focus on Rename
screenshot-de.png 1600x1000 1 light de window -|in German
screenshot-1366x768.png 1366x768 1 light en screen -|a 1366x768 screen (the whole screen)
screenshot-1366x768-scale2.png 1366x768 2 light en screen -|a 1366x768 screen at scale 2 (the whole screen)
preview.png 1600x1000 1 light en screen preview|the preview beside the main window (the whole screen)
EOF
}

if [[ -n $list_only ]]; then
    pictures_table | sed 's/^\([^ ]*\) [^|]*|/\1: /'
    exit 0
fi
for name in "${wanted[@]}"; do
    pictures_table | grep -q "^$name.png " || { echo "screenshots: no picture $name.png (see --list)" >&2; exit 2; }
done
[[ -x "$program" ]] || { echo "screenshots: build the program first ($program)" >&2; exit 1; }
for tool in Xvfb openbox xdotool xwininfo import; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing; run scripts/setup.sh" >&2; exit 1; }
done
mkdir -p "$out"

# The tree shows every folder on the way to the pictures and their neighbours. Where the system
# lets it, the script runs in a mount namespace of its own with an empty /home, so the pictures
# lie in a home folder as a user's do, and nothing of this machine shows beside them.
if [[ -z ${VARNOKE_SHOTS_NAMESPACE:-} ]] && unshare --mount --map-root-user true 2>/dev/null; then
    export VARNOKE_SHOTS_NAMESPACE=1
    exec unshare --mount --map-root-user "$0" --build "$build" --out "$out" "${wanted[@]}"
fi
if [[ -n ${VARNOKE_SHOTS_NAMESPACE:-} ]] && mount -t tmpfs -o mode=0755 tmpfs /home 2>/dev/null; then
    scratch=/home/sam
    mkdir -p "$scratch"
else
    scratch=$(mktemp -d)
fi
# The program runs in a root folder of its own where the namespace allows it: the folders a
# Debian system has at its top, each the machine's own, and the program under /opt, so the tree
# shows none of the machine's other folders above the home folder.
program_root=
system_root() {
    [[ -n ${VARNOKE_SHOTS_NAMESPACE:-} && $scratch == /home/* ]] || return 0
    # In the namespace's own /home, a hidden folder the tree does not show, gone with the namespace.
    local top=/home/.system dir
    mkdir "$top"
    for dir in bin boot dev etc home lib lib32 lib64 media mnt opt proc root run sbin srv sys tmp usr var; do
        if [[ -L /$dir ]]; then
            cp -P "/$dir" "$top/$dir"
        elif [[ -d /$dir ]]; then
            mkdir "$top/$dir"
            case $dir in
                opt) ;;
                home) mount --bind /home "$top/home" || return 0 ;;
                *) mount --rbind "/$dir" "$top/$dir" || return 0 ;;
            esac
        fi
    done
    mkdir "$top/opt/varnoke"
    mount --bind "$root/$build" "$top/opt/varnoke" || return 0
    program_root=$top
}
xvfb_pid=
wm_pid=
screen_size=
stop_screen() {
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    wm_pid='' xvfb_pid='' screen_size=''
    return 0
}
cleanup() {
    stop_screen
    rm -rf "$scratch"
}
trap cleanup EXIT
system_root

# screen <width>x<height>: a display server of that size with openbox on it (one at a time).
screen() {
    [[ $screen_size == "$1" ]] && return 0
    stop_screen
    # A black desktop behind the windows, in place of the server's grey weave. The server takes
    # a display number no other has (other servers may run beside it) and says which.
    : >"$scratch/.display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -br -nolisten tcp 3>"$scratch/.display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $scratch/.display ]] && break
        sleep 0.1
    done
    DISPLAY=:$(<"$scratch/.display")
    export DISPLAY
    [[ $DISPLAY != : ]] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
    # openbox with its packaged settings (Clearlooks frames), none of the user's own.
    HOME="$scratch/.wm" XDG_CONFIG_HOME="$scratch/.wm" openbox --config-file /etc/xdg/openbox/rc.xml \
        >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    screen_size=$1
}

# The home folder: the usual folders of a desktop, a few dated folders of pictures, and a
# holiday's pictures as the camera named them (a JPG beside each raw NEF, a film, a sidecar).
# Each file has the size a camera gives it (sparse, so nothing is written) and its date.
make_home() {
    local pictures="$scratch/Pictures" trip="$scratch/Pictures/2024-07 Lisbon" n day
    mkdir -p "$scratch"/{Desktop,Documents,Downloads,Music,Public,Templates,Videos} \
        "$pictures"/{"2023-08 Dolomites","2024-04 Easter","2024-12 Christmas",Camera,Screenshots,Wallpapers} \
        "$trip" "$scratch/Documents/"{Taxes,Letters} "$scratch/Music/Fado"
    camera_file() { # camera_file <file> <size in KiB> <date>
        truncate -s "$(($2 * 1024))" "$1"
        touch -d "$3" "$1"
    }
    for n in $(seq 4711 4748); do
        day=$((12 + (n - 4711) / 8))
        camera_file "$trip/IMG_$n.JPG" $((3800 + (n * 7919) % 2900)) \
            "2024-07-$day $((9 + (n % 10))):$((10 + n % 50)):0$((n % 10))"
    done
    for n in 0042 0043 0044 0051; do
        camera_file "$trip/DSC_$n.NEF" $((24000 + 10#$n * 13)) "2024-07-14 18:$n"
        camera_file "$trip/DSC_$n.JPG" $((6100 + 10#$n * 11)) "2024-07-14 18:$n"
    done
    camera_file "$trip/DSC_0042.NEF.xmp" 6 "2024-07-20 21:14"
    camera_file "$trip/MVI_4730.MOV" 184320 "2024-07-14 19:02"
    camera_file "$trip/MVI_4741.MOV" 96256 "2024-07-16 11:47"
    for n in $(seq 5102 5115); do
        camera_file "$pictures/Camera/IMG_$n.JPG" $((4100 + (n * 131) % 1700)) "2024-12-24 17:$((n % 60))"
    done
    for n in 001 002 003; do
        camera_file "$pictures/Screenshots/Screenshot from 2024-11-0$n.png" 412 "2024-11-0${n: -1} 10:00"
    done
    camera_file "$scratch/Documents/Taxes/2024 return.pdf" 388 "2025-03-28 20:11"
    camera_file "$scratch/Downloads/boarding-pass-LIS.pdf" 96 "2024-07-11 07:40"
}

# One desktop: the font, the style and, for the dark and the high-contrast ones, the colours.
# "plain" names no font, so the toolkit's default desktop font is used.
desktop() {
    local config="$scratch/.$1/config"
    mkdir -p "$config"
    {
        if [[ $1 == plain ]]; then
            printf '[KDE]\nwidgetStyle=Fusion\n'
        else
            printf '[General]\nfont=DejaVu Sans,11,-1,5,50,0,0,0,0,0\n\n[KDE]\nwidgetStyle=Fusion\n'
        fi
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

# The frame openbox put around a client window: the child of the root that holds it.
frame_of() {
    local window=$1 tree parent
    while tree=$(xwininfo -tree -id "$window") &&
        parent=$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree") &&
        [[ $parent != "$(sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")" ]]; do
        window=$parent
    done
    echo "$window"
}

# user_shot <file> <screen> <scale> <desktop> <language> <window|screen> <action>: opens the
# window on the holiday's JPGs (as a file manager's Open With does), types the new name, does
# the action and takes the picture.
user_shot() {
    local file=$1 size=$2 scale=$3 config language=$5 grab=$6 action=$7
    local trip="$scratch/Pictures/2024-07 Lisbon"
    screen "$size"
    config=$(desktop "$4")
    local -a locale=(LANGUAGE=en LANG=en_US.UTF-8)
    [[ $language == de ]] && locale=(LANGUAGE=de LANG=de_DE.UTF-8)
    rm -rf "$scratch/.$4/state"
    local run=$program
    local -a in_root=()
    [[ -n $program_root ]] && run=/opt/varnoke/src/app/varnoke in_root=(chroot "$program_root")
    env "${locale[@]}" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
        XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 XDG_CONFIG_HOME="$config" \
        XDG_STATE_HOME="$scratch/.$4/state" XDG_CONFIG_DIRS="$scratch/.none" HOME="$scratch" \
        "${in_root[@]}" "$run" -- "$trip"/IMG_47[0-9][0-9].JPG >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Varnoke' | head -n 1)
    # The tree lists its folders in the background; it has scrolled to the folder once they are in.
    sleep 3
    # The window opened on files starts with the focus in the new name.
    xdotool windowactivate --sync "$window"
    xdotool type --delay 40 'Lisbon 2024'
    case $action in
        # Six steps on from the new name (Exit, the chosen duplicate rule, the digits, Enable,
        # the file mask) the focus is on Rename, the default button.
        focus-rename) xdotool key --delay 100 Tab Tab Tab Tab Tab Tab ;;
        preview)
            xdotool key ctrl+p
            for _ in $(seq 50); do
                (($(xdotool search --onlyvisible --pid "$pid" --name . | wc -l) > 1)) && break
                sleep 0.1
            done
            ;;
    esac
    sleep 1
    if [[ $grab == screen ]]; then
        import -window root "$out/$file"
    else
        import -window "$(frame_of "$window")" "$out/$file"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "${out#"$root"/}/$file"
}

make_home
mapfile -t rows < <(pictures_table)
for row in "${rows[@]}"; do
    read -r file size scale desk language grab action <<<"${row%%|*}"
    if ((${#wanted[@]})) && [[ ! " ${wanted[*]} " == *" ${file%.png} "* ]]; then continue; fi
    user_shot "$file" "$size" "$scale" "$desk" "$language" "$grab" "$action"
done
