#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG. The PNGs are kept in the repository so
# that building needs no SVG renderer; run this after changing the SVG (needs rsvg-convert, from
# Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/hicolor"

id=io.github.varnoke.Varnoke
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" --output "${size}x${size}/apps/$id.png" \
        "scalable/apps/$id.svg"
done
