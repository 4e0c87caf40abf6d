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
    # tests only: gio, which asks GIO who opens a type, for the file-manager entries' check
    libglib2.0-bin
    # the check of the Debian package (the data_deb_lintian test)
    lintian
    # tests only: a FAT image (mkfs.vfat) mounted through FUSE (fusefat, fusermount), for the
    # moves onto a file system without no-replace renames or hard links
    dosfstools fusefat fuse3
    # tests only: a session bus of the test's own, for the desktop notification
    dbus-daemon
    # Qt's Wayland platform: the program on a Wayland desktop itself, not through XWayland
    qt6-wayland
    # the Wayland check (scripts/check-wayland.sh): a headless compositor and its screenshooter
    weston
    # the pictures of the window in docs/ (scripts/screenshots.sh): ImageMagick's import takes
    # a window of the display server, openbox frames and places the windows as a desktop does,
    # and xwininfo finds a window's frame
    imagemagick openbox x11-utils
    # the window timing's peer: perl's rename (Debian's file-rename), beside a bare perl loop
    rename
)

# The checks CI makes besides the tests (the format check, clang-tidy), the fuzz targets (clang
# and its fuzzing runtime), and git, which the format check asks for the tracked files. Debian
# names its release's own LLVM without a version (clang-format is clang-format-14 on Debian 12,
# clang-format-19 on Debian 13); where a system has no such names, the newest versioned ones it
# offers stand in for them (below, once the package lists are read).
llvm=(clang clang-format clang-tidy libclang-rt-dev)
packages+=(git "${llvm[@]}")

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

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
if ! apt-cache show --no-all-versions clang-format >/dev/null 2>&1; then
    version=$(apt-cache pkgnames clang-format- | sed -n 's/^clang-format-\([0-9][0-9]*\)$/\1/p' \
        | sort -n | tail -n 1)
    if [ -z "$version" ]; then
        echo "No clang-format package is offered here: install clang, clang-format and clang-tidy by hand." >&2
        exit 1
    fi
    versioned=("clang-$version" "clang-format-$version" "clang-tidy-$version" "libclang-rt-$version-dev")
    kept=()
    for package in "${missing[@]}"; do
        case " ${llvm[*]} " in
        *" $package "*) ;;
        *) kept+=("$package") ;;
        esac
    done
    missing=("${kept[@]}")
    for package in "${versioned[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
