#!/usr/bin/env bash
# Takes the pictures of opening Varnoke from a file manager in docs/: Thunar's "Open With Other
# Application" dialog for a selection of a holiday's pictures, Varnoke chosen in it, and the
# window Varnoke opens with those files selected.
#
# It runs the file manager and the installed package on a Debian system of their own: a root
# folder with Thunar installed, such as one made by
#   debootstrap --variant=minbase bookworm ROOT http://deb.debian.org/debian
#   chroot ROOT apt-get install --no-install-recommends thunar
# The root is never changed: the script works on an overlay of it in a mount namespace of its
# own, installs the package there (apt-get, which fetches the package's dependencies from the
# root's mirror unless --apt-cache holds them), makes a user with a home folder of pictures,
# and drops all of it at the end. The display server (Xvfb), the window manager (openbox),
# xdotool and import are this machine's; the programs inside reach the display through its
# socket.
#
# Usage, as root (it mounts; CI does not run it):
#   sudo scripts/screenshot-openwith.sh [--out DIR] [--apt-cache DIR] ROOT [PACKAGE]
#   ROOT         the Debian root folder with Thunar
#   PACKAGE      the .deb (default: the one in build/, made by cmake --build build --target package)
#   --out DIR    where the pictures go (default: docs of the source tree)
#   --apt-cache  a folder of .deb files apt may take the dependencies from (read, never written)
# It prints each file it writes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/docs
cache=
args=()
while (($#)); do
    case $1 in
        --out) out=$2; shift 2 ;;
        --apt-cache) cache=$(realpath "$2"); shift 2 ;;
        -*) echo "screenshot-openwith: unknown option $1" >&2; exit 2 ;;
        *) args+=("$1"); shift ;;
    esac
done
((${#args[@]} >= 1)) || { sed -n '17,23p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
system=$(realpath "${args[0]}")
built=("$here"/build/varnoke_*.deb)
package=${args[1]:-${built[0]}}
[[ -f $package ]] || { echo "screenshot-openwith: no package; cmake --build build --target package" >&2; exit 1; }
package=$(realpath "$package")
out=$(realpath -m "$out")
((EUID == 0)) || { echo "screenshot-openwith: run it as root (it mounts an overlay)" >&2; exit 1; }
[[ -x $system/usr/bin/thunar ]] || { echo "screenshot-openwith: no Thunar in $system" >&2; exit 1; }
for tool in Xvfb openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshot-openwith: $tool is missing" >&2; exit 1; }
done
mkdir -p "$out"

# Everything mounted from here on is the namespace's alone and goes with it.
if [[ -z ${VARNOKE_OPENWITH_NAMESPACE:-} ]]; then
    export VARNOKE_OPENWITH_NAMESPACE=1
    cache_args=()
    [[ -n $cache ]] && cache_args=(--apt-cache "$cache")
    exec unshare --mount --propagation private "$0" --out "$out" "${cache_args[@]}" "$system" "$package"
fi

scratch=$(mktemp -d)
mount -t tmpfs -o mode=0755 tmpfs "$scratch"
mkdir "$scratch"/{upper,work,root}
mount -t overlay overlay -o "lowerdir=$system,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
top=$scratch/root
mount -t proc proc "$top/proc"
mount --rbind /sys "$top/sys"
mount --rbind /dev "$top/dev"
mount -t tmpfs -o mode=1777 shm "$top/dev/shm"
mount -t tmpfs -o mode=0755 run "$top/run"
mount -t tmpfs -o mode=1777 tmp "$top/tmp"
mkdir -p "$top/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$top/tmp/.X11-unix"
rm -f "$top/etc/resolv.conf"
cp -L /etc/resolv.conf "$top/etc/resolv.conf"
if [[ -n $cache ]]; then
    mkdir "$scratch"/{cache-upper,cache-work}
    mount -t overlay overlay -o "lowerdir=$cache,upperdir=$scratch/cache-upper,workdir=$scratch/cache-work" \
        "$top/var/cache/apt/archives"
fi
inside() { chroot "$top" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

xvfb_pid=
wm_pid=
cleanup() {
    # Whatever still runs inside the root (Thunar's daemon, the window), by its id.
    local dir
    for dir in /proc/[0-9]*; do
        [[ $(readlink "$dir/root" 2>/dev/null) == "$top" ]] && kill "${dir#/proc/}" 2>/dev/null
    done
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    return 0
}
trap cleanup EXIT

cp "$package" "$top/tmp/varnoke.deb"
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    /tmp/varnoke.deb >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; echo "screenshot-openwith: the package did not install" >&2; exit 1; }

# A user with a holiday's pictures as the camera named them, small real JPEGs so the file
# manager knows them by their contents as well as by their names.
inside useradd --create-home --uid 1000 --shell /bin/bash sam
home=$top/home/sam
trip="$home/Pictures/2024-07 Lisbon"
mkdir -p "$home"/{Desktop,Documents,Downloads,Music,Videos} \
    "$home/Pictures/"{"2023-08 Dolomites","2024-12 Christmas",Camera} "$trip"
convert -size 160x120 gradient:'#87b5d9-#e0a458' "$scratch/picture.jpg"
for n in $(seq 4711 4726); do
    cp "$scratch/picture.jpg" "$trip/IMG_$n.JPG"
    touch -d "2024-07-$((12 + (n - 4711) / 4)) 1$((n % 10)):2$((n % 7))" "$trip/IMG_$n.JPG"
done
for n in 0042 0043; do
    cp "$scratch/picture.jpg" "$trip/DSC_$n.JPG"
    truncate -s 24M "$trip/DSC_$n.NEF"
    touch -d "2024-07-14 18:${n: -2}" "$trip/DSC_$n.JPG" "$trip/DSC_$n.NEF"
done
truncate -s 180M "$trip/MVI_4730.MOV"
inside chown -R sam:sam /home/sam

# The server takes a display number no other has (other servers may run beside it) and says which.
: >"$scratch/.display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -br -nolisten tcp 3>"$scratch/.display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $scratch/.display ]] && break
    sleep 0.1
done
display=:$(<"$scratch/.display")
[[ $display != : ]] || { echo "screenshot-openwith: Xvfb did not start" >&2; exit 1; }
export DISPLAY=$display
HOME="$scratch" XDG_CONFIG_HOME="$scratch/.wm" openbox --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
wm_pid=$!
sleep 1

# The user's session: Thunar on the holiday's folder, with its own session bus.
mkdir -p "$top/run/user/1000"
inside chown sam:sam /run/user/1000
inside chmod 0700 /run/user/1000
chroot --userspec=1000:1000 "$top" env -i PATH=/usr/bin:/bin HOME=/home/sam USER=sam \
    LANG=C.UTF-8 DISPLAY="$display" XDG_RUNTIME_DIR=/run/user/1000 \
    dbus-run-session -- thunar "/home/sam/Pictures/2024-07 Lisbon" >"$scratch/session.log" 2>&1 &
window=$(xdotool search --sync --onlyvisible --name 'Lisbon' | head -n 1)
sleep 2
xdotool windowactivate --sync "$window"

xdotool windowsize --sync "$window" 1100 720
xdotool windowmove --sync "$window" 250 120
# The detailed list: names, sizes, dates.
xdotool key ctrl+2
sleep 1
select_files() { # select <pattern>: Edit > Select by Pattern
    xdotool key ctrl+s
    sleep 1
    xdotool type --delay 30 "$1"
    xdotool key Return
    sleep 1
}
shot() { # shot <file>: the whole screen
    import -window root "$out/$1"
    echo "${out#"$here"/}/$1"
}
# Thunar offers another application for one file at a time: Open With Other Application, the
# second entry of the file's context menu.
select_files IMG_4711.JPG
xdotool key shift+F10
sleep 1
xdotool key Down Down Return
dialog=$(xdotool search --sync --onlyvisible --name '^Open With' | head -n 1)
sleep 1
xdotool windowactivate --sync "$dialog"
xdotool type --delay 40 Varnoke
sleep 1
shot openwith-dialog.png
xdotool key Return
varnoke=$(xdotool search --sync --onlyvisible --name '^Varnoke' | head -n 1)
sleep 3
kill "$(xdotool getwindowpid "$varnoke")"
sleep 1
xdotool windowactivate --sync "$window"
select_files 'IMG_*'
xdotool key shift+F10
sleep 1
shot openwith-menu.png
# Thunar now offers Varnoke first for pictures: Open With "Varnoke", the menu's first entry.
xdotool key Down Return
varnoke=$(xdotool search --sync --onlyvisible --name '^Varnoke' | head -n 1)
sleep 3
xdotool windowactivate --sync "$varnoke"
xdotool type --delay 40 'Lisbon 2024'
sleep 1
shot openwith-window.png
