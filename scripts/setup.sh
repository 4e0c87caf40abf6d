#!/usr/bin/env bash
# Installs what building, running and testing Varnoke needs, and nothing that is already there.
# Safe to run again. This is the only place that installs anything.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # the translations: lupdate and lrelease, their CMake functions, and Qt's own texts for the
    # standard buttons and dialogs
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    xdg-utils shared-mime-info adwaita-icon-theme hicolor-icon-theme
    # tests and benchmarks: extended attributes, a display server for the desktop check,
    # Google Benchmark, and xdotool and bc for timing the real window on that server
    attr xvfb xauth libbenchmark-dev xdotool bc
    # the desktop entry and AppStream checks, and the Debian package (dpkg-shlibdeps, file)
    desktop-file-utils appstream dpkg-dev file
    # the check of the Debian package (the data_deb_lintian test)
    lintian
    # tests only: a FAT image (mkfs.vfat) mounted through FUSE (fusefat, fusermount), for the
    # moves onto a file system without no-replace renames or hard links
    dosfstools fusefat fuse3
    # tests only: a session bus of the test's own, for the desktop notification
    dbus-daemon
    # the pictures of the window in docs/ (scripts/screenshots.sh): ImageMagick's import takes
    # a window of the display server
    imagemagick
    # the window timing's peer: perl's rename (Debian's file-rename), beside a bare perl loop
    rename
)

# The checks CI makes besides the tests: the format check and clang-tidy. The format of the
# tree is clang-format 14's, which Debian 12 has; a later release has other versions, and
# scripts/clang-tool.sh finds whichever one is installed.
release=
if [ -r /etc/os-release ]; then
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi
case "$release" in
bookworm) packages+=(clang-format-14 clang-tidy-14) ;;
trixie) packages+=(clang-format-19 clang-tidy-19) ;;
*) packages+=(clang-format clang-tidy) ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

# Installing needs root: as another user the commands go through sudo, which would drop
# DEBIAN_FRONTEND from the environment, so env sets it on the far side.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Installing them needs root: run scripts/setup.sh as root, or install sudo and run it again." >&2
        exit 1
    fi
    sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
