#!/usr/bin/env bash
# Prints the path of a clang tool (clang-format or clang-tidy) as scripts/setup.sh installs it:
# version 14 where it is there (Debian 12; the tree is formatted as clang-format 14 makes it),
# else the newest versioned one on PATH (a later release has, say, clang-format-19), else the
# unversioned one. Prints nothing and fails when there is none.
set -euo pipefail
tool=$1

if command -v "$tool-14"; then
    exit 0
fi
newest=$(compgen -c "$tool-" | grep -E "^$tool-[0-9]+\$" | sort -t- -k3,3n -u | tail -n 1 || true)
if [ -n "$newest" ]; then
    command -v "$newest"
    exit 0
fi
command -v "$tool"
