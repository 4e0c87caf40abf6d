#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the file managers read there:
# the menu entry and the three context-menu actions are in place, each starts Varnoke with the
# whole selection as arguments of their own, and Varnoke never becomes the default application
# of a folder, a picture, a video or an unknown file, for GIO (and so xdg-open on GTK desktops
# and in GTK file managers) and for xdg-mime, whether other programs handle the type or none
# does.
# Usage: checkfilemanagers.sh BUILD_DIR [GIO]   (without GIO, the GIO checks are skipped: 77)
set -u
build=$1
gio=${2:-}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
if ! env -u DESTDIR cmake --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: the build does not install"
    exit 1
fi
share=$prefix/share
entry=$share/applications/io.github.varnoke.Varnoke.desktop
servicemenu=$share/kio/servicemenus/varnoke-rename.desktop
nemo=$share/nemo/actions/varnoke-rename.nemo_action
fmaction=$share/file-manager/actions/varnoke-rename.desktop

# The value of KEY in the file's first group named GROUP.
value() {
    awk -v group="[$2]" -v key="$3" '
        /^\[/ { inside = ($0 == group); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

for file in "$entry" "$servicemenu" "$nemo" "$fmaction"; do
    [ -f "$file" ] || fail "${file#"$prefix"/} is not installed"
done
# KIO trusts a service menu outside the applications folders when root owns it or it is executable.
if [ "$(id -u)" -eq 0 ]; then
    [ "$(stat -c %u "$servicemenu")" -eq 0 ] || fail "the service menu is not root's, so KIO does not trust it"
else
    [ -x "$servicemenu" ] || fail "the service menu, installed by another user than root, is not executable, so KIO does not trust it"
fi

# Each Exec line hands the selection over as local paths, one argument each (%F), after "--"
# so that none is read as an option, and runs no shell that could take a name apart.
check_exec() { # file group
    local exec
    exec=$(value "$1" "$2" Exec)
    [ "$exec" = "varnoke -- %F" ] || fail "${1#"$prefix"/} [$2] runs \"$exec\", not \"varnoke -- %F\""
}
check_exec "$entry" "Desktop Entry"
check_exec "$servicemenu" "Desktop Action rename"
check_exec "$nemo" "Nemo Action"
check_exec "$fmaction" "X-Action-Profile selection"
# Nemo pastes each path between these quotes as it is; without them a space splits a name.
[ "$(value "$nemo" "Nemo Action" Quote)" = double ] || fail "the Nemo action does not quote the paths"
# With nothing selected Nemo would hand over the folder on view.
[ "$(value "$nemo" "Nemo Action" Selection)" = notnone ] || fail "the Nemo action is offered without a selection"

check_label() { # file group key
    [ "$(value "$1" "$2" "$3")" = "Rename with Varnoke" ] || fail "${1#"$prefix"/} is not labelled \"Rename with Varnoke\""
    [ "$(value "$1" "$2" "$3[de]")" = "Mit Varnoke umbenennen" ] || fail "${1#"$prefix"/} has no German label"
}
check_label "$servicemenu" "Desktop Action rename" Name
check_label "$nemo" "Nemo Action" Name
check_label "$fmaction" "Desktop Entry" Name

# The associations, as a desktop sees them: nothing but the installed prefix and, where a case
# says so, stand-ins for a file manager and a picture viewer. The desktop files' MimeType lines
# count through mimeinfo.cache, which Debian's trigger writes with update-desktop-database.
# TryExec=varnoke finds the installed program on PATH. A stand-in's id sorts after Varnoke's,
# so that no case passes by the order of the cache alone.
types="inode/directory image/jpeg image/png image/heic image/x-canon-cr2 video/mp4 application/octet-stream"
update-desktop-database "$share/applications"
mkdir -p "$work/mime/share" "$work/home/data" "$work/home/config" "$work/config"
ln -s /usr/share/mime "$work/mime/share/mime"

standins=$work/standins/share/applications
mkdir -p "$standins"
cat >"$standins/zz-standin-filemanager.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Stand-in file manager
Exec=true %U
MimeType=inode/directory;
EOF
cat >"$standins/zz-standin-viewer.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Stand-in picture viewer
Exec=true %U
MimeType=image/jpeg;image/png;image/heic;image/x-canon-cr2;video/mp4;
EOF
update-desktop-database "$standins"

desktop() { # data-dirs command...
    local dirs=$1
    shift
    env -i PATH="$prefix/bin:/usr/bin:/bin" LC_ALL=C.UTF-8 HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
        XDG_CONFIG_HOME="$work/home/config" XDG_CONFIG_DIRS="$work/config" \
        XDG_DATA_DIRS="$dirs:$work/mime/share" "$@" 2>&1
}

# Whatever answers, Varnoke is never the default: with nothing else installed the type has
# no default at all, and with the stand-ins it is theirs (an unknown file stays without one).
for case in alone with-standins; do
    dirs=$share
    [ $case = with-standins ] && dirs=$share:$work/standins/share
    for type in $types; do
        answer=$(desktop "$dirs" xdg-mime query default "$type")
        case $answer in
        *varnoke* | *Varnoke*) fail "$case: xdg-mime names Varnoke the default for $type" ;;
        esac
        if [ $case = with-standins ] && [ "$type" != application/octet-stream ] && [ -z "$answer" ]; then
            fail "$case: xdg-mime finds no default for $type, so the stand-ins are not seen"
        fi
    done
done

if [ -z "$gio" ]; then
    echo "SKIP: gio (libglib2.0-bin) is not installed; the GIO checks did not run"
    [ $failures -eq 0 ] || exit 1
    exit 77
fi

for case in alone with-standins; do
    dirs=$share
    [ $case = with-standins ] && dirs=$share:$work/standins/share
    for type in $types; do
        answer=$(desktop "$dirs" "$gio" mime "$type")
        # `gio mime TYPE` lists the default, then every registered and recommended
        # application: Varnoke is in none of the lists, so it is never a candidate either.
        case $answer in
        *io.github.varnoke.Varnoke*) fail "$case: gio mime $type names Varnoke: $answer" ;;
        esac
        if [ $case = with-standins ] && [ "$type" != application/octet-stream ]; then
            printf '%s\n' "$answer" | grep -q "^Default application for .*: zz-standin-" ||
                fail "$case: gio mime $type does not name a stand-in the default: $answer"
        fi
    done
done

[ $failures -eq 0 ] || exit 1
echo "every check passed"
