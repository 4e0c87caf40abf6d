#!/usr/bin/env bash
# Checks that every tracked C++ source and header is formatted as .clang-format says; fails on
# any difference and names the lines. Changes nothing: to format, run clang-format -i on the files
# it names. The tree reads the same to clang-format 14 (Debian 12) and 19 (Debian 13); where the
# two would lay out a construct differently, the code is written the way both agree on.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(./scripts/find-clang-tool.sh clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format is missing: run scripts/setup.sh" >&2
    exit 1
fi

# git lists the tracked files. Its failure would not stop the list below from being read, and an
# empty list would be reported as files that differ, so its absence and its errors stop here.
if ! command -v git >/dev/null 2>&1; then
    echo "git is missing (it lists the tracked files): run scripts/setup.sh" >&2
    exit 1
fi
if ! git rev-parse --is-inside-work-tree >/dev/null; then
    echo "check-format: git cannot list the tracked files here (above: why)" >&2
    exit 1
fi
mapfile -d '' -t files < <(git ls-files -z -- '*.h' '*.cpp')
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: git lists no tracked .h or .cpp file" >&2
    exit 1
fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 "$format" --dry-run -Werror; then
    echo "clang-format: some files differ from .clang-format (listed above)" >&2
    echo "Checked with $("$format" --version | head -n 1)" >&2
    exit 1
fi
echo "clang-format: ${#files[@]} files as .clang-format says"
