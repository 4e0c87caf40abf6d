#!/usr/bin/env bash
# Installs what building, running and testing Varnoke needs, and nothing that is already there.
# Safe to run again. This is the only place that installs anything.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    xdg-utils shared-mime-info adwaita-icon-theme hicolor-icon-theme
    # tests and benchmarks: extended attributes, a display server for the desktop check,
    # Google Benchmark
    attr xvfb xauth libbenchmark-dev
    # the desktop entry and AppStream checks, and the Debian package (dpkg-shlibdeps, file)
    desktop-file-utils appstream dpkg-dev file
    # tests only: a FAT image (mkfs.vfat) mounted through FUSE (fusefat, fusermount), for the
    # moves onto a file system without no-replace renames or hard links
    dosfstools fusefat fuse3
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
