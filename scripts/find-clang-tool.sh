#!/usr/bin/env bash
# Prints the path of a clang tool (clang-format, clang-tidy, clang++) as scripts/setup.sh installs
# it: the release's own under its unversioned name (Debian 12 has version 14, Debian 13 version
# 19), else the newest versioned one on PATH. Prints nothing and fails when there is none.
set -euo pipefail
tool=$1

if command -v "$tool"; then
    exit 0
fi
newest=$(compgen -c "$tool-" | grep -E "^$tool-[0-9]+\$" | sort -V | tail -n 1 || true)
if [ -z "$newest" ]; then
    exit 1
fi
command -v "$newest"
