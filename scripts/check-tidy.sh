#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source of src/, tests/ and bench/
# that the build compiles, and over the headers of those folders; fails on any finding.
# The compile commands come from build/ (configured and built first, so that the moc files the
# sources include exist), or from the build directory given as the first argument.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

dir=${1:-build}
if [ "$dir" = build ]; then
    ./scripts/build.sh >/dev/null
else
    cmake --build "$dir" >/dev/null
fi

tidy=$(./scripts/find-clang-tool.sh clang-tidy || true)
if [ -z "$tidy" ]; then
    echo "clang-tidy is missing: run scripts/setup.sh" >&2
    exit 1
fi

# The sources as the compile commands name them, only the project's own (not moc's or rcc's).
mapfile -t sources < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$dir/compile_commands.json" \
    | grep -E "^$root/(src|tests|bench)/" | sort -u)
if [ ${#sources[@]} -eq 0 ]; then
    echo "No sources found in $dir/compile_commands.json" >&2
    exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One clang-tidy a source, as many at a time as there are processors; each writes its own
# report so that reports do not interleave.
printf '%s\0' "${sources[@]}" | xargs -0 -P "$(nproc)" -I{} sh -c '
    report="$1/$(printf %s "$2" | tr / _).txt"
    "$3" -p "$4" --quiet --header-filter="^$5/(src|tests|bench)/" "$2" >"$report" 2>&1 \
        || echo "$2" >>"$1/failed"' sh "$out" {} "$tidy" "$dir" "$root" || true

if [ ! -s "$out/failed" ]; then
    echo "clang-tidy: ${#sources[@]} sources, no findings"
    exit 0
fi

# A finding in a header is reported by every source that includes it: show each once.
cat "$out"/*.txt | grep -v -e '^[0-9]* warnings\{0,1\} generated\.$' -e '^Suppressed [0-9]* warnings'
findings=$(cat "$out"/*.txt | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u | wc -l)
echo "clang-tidy: $findings findings in $(sort -u "$out/failed" | wc -l) of ${#sources[@]} sources" >&2
exit 1
