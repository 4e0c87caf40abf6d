#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source of src/, tests/ and bench/
# that the build compiles, and over the headers of those folders; fails on any finding.
# The compile commands come from build/ (configured and built first, so that the moc files the
# sources include exist), or from the build directory given as the first argument.
#
# A source whose every input is as it was in a clean run is not checked again: .ci/tidy-clean
# keeps, for each source found clean, a digest of its compile command, the content of every file
# it includes (the build's own dependency record), .clang-tidy and the clang-tidy version. A run
# rewrites the lines of its clang-tidy version with what it found clean; commit the file with
# the change, so that CI checks only what the change touched. VARNOKE_TIDY_ALL=1 checks all.
set -euo pipefail
export LC_ALL=C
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

# Each source's digest: paths inside the tree are taken relative to it, so that a clone
# elsewhere gets the same digests.
version=$("$tidy" --version | sed -n 's/.*LLVM version \([0-9][0-9.]*\).*/\1/p' | head -n 1)
cache=.ci/tidy-clean
digest_sources() {
    local setting
    setting=$({ printf '%s\n' "$version"; cat .clang-tidy; } | sha256sum | cut -c1-64)
    # source <TAB> dependency, for every object the build recorded (the first is the source).
    ninja -C "$dir" -t deps | awk -v dir="$(cd "$dir" && pwd)" '
        /^[^ ].*: #deps/ { first = 1; next }
        /^    / {
            path = substr($0, 5)
            if (path !~ /^\//) path = dir "/" path
            if (first) { source = path; first = 0 }
            print source "\t" path
        }' >"$out/deps"
    cut -f2 "$out/deps" | sort -u | tr '\n' '\0' | xargs -0 -r sha256sum 2>/dev/null \
        | sed 's/^\([0-9a-f]*\)  /\1\t/' >"$out/files"
    # The compile command of each source, as clang-tidy reads it.
    sed -n -e 's/^ *"command": "\(.*\)",\{0,1\}$/C\t\1/p' -e 's/^ *"file": "\(.*\)",\{0,1\}$/F\t\1/p' \
        "$dir/compile_commands.json" | awk -F'\t' '$1 == "C" { c = $2 } $1 == "F" { print $2 "\t" c }' \
        >"$out/commands"
    # What each source reads goes to a file of its own, whose digest is the source's.
    mkdir "$out/inputs"
    awk -F'\t' -v root="$root/" -v setting="$setting" -v inputs="$out/inputs" '
        function rel(p) { return index(p, root) == 1 ? substr(p, length(root) + 1) : p }
        FILENAME == ARGV[1] { hash[$2] = $1; next }
        FILENAME == ARGV[2] { if (!($1 in command)) command[$1] = $2; next }
        { read[$1] = read[$1] rel($2) " " ($2 in hash ? hash[$2] : "missing") "\n" }
        END {
            n = 0
            for (source in read) {
                c = command[source]; gsub(root, "", c)
                file = inputs "/" ++n
                printf "%s\n%s\n%s", setting, c, read[source] >file
                close(file)
                print n "\t" rel(source) >(inputs "/names")
            }
        }' "$out/files" "$out/commands" "$out/deps"
    (cd "$out/inputs" && cut -f1 names | xargs -r sha256sum) | sed 's/^\([0-9a-f]*\)  /\1\t/' \
        | sort -t$'\t' -k2,2 >"$out/hashes"
    sort -t$'\t' -k1,1 "$out/inputs/names" | join -t$'\t' -1 1 -2 2 - "$out/hashes" \
        | awk -F'\t' '{ print $3 " " $2 }' >"$out/digests"
}
digest_sources
declare -A digest=()
while read -r hash source; do digest[$source]=$hash; done <"$out/digests"
declare -A clean=()
if [ -z "${VARNOKE_TIDY_ALL:-}" ] && [ -r "$cache" ]; then
    while read -r v hash source; do
        [ "$v" = "$version" ] && [ "${digest[$source]:-}" = "$hash" ] && clean[$source]=1
    done < <(grep -v '^#' "$cache")
fi
all=${#sources[@]}
unchanged=0
todo=()
for source in "${sources[@]}"; do
    if [ -n "${clean[${source#"$root"/}]:-}" ]; then
        unchanged=$((unchanged + 1))
    else
        todo+=("$source")
    fi
done
sources=("${todo[@]}")

# Rewrites this version's lines of the record with the sources now known clean.
record_clean() {
    {
        echo "# Sources clang-tidy found clean, by the digest of all they read (scripts/check-tidy.sh)."
        [ -r "$cache" ] && grep -v -e '^#' -e "^$version " "$cache" || true
        for source in "${!digest[@]}"; do
            case "$source" in src/* | tests/* | bench/*) ;; *) continue ;; esac
            if [ -n "${clean[$source]:-}" ] || ! grep -qxF "$root/$source" "$out/failed" 2>/dev/null; then
                echo "$version ${digest[$source]} $source"
            fi
        done | sort -k3
    } >"$out/cache" && mv "$out/cache" "$cache"
}

# One clang-tidy a source, as many at a time as there are processors; each writes its own
# report so that reports do not interleave.
[ ${#sources[@]} -eq 0 ] || printf '%s\0' "${sources[@]}" | xargs -0 -P "$(nproc)" -I{} sh -c '
    report="$1/$(printf %s "$2" | tr / _).txt"
    "$3" -p "$4" --quiet --header-filter="^$5/(src|tests|bench)/" "$2" >"$report" 2>&1 \
        || echo "$2" >>"$1/failed"' sh "$out" {} "$tidy" "$dir" "$root" || true

record_clean
if [ ! -s "$out/failed" ]; then
    echo "clang-tidy: $all sources, no findings ($unchanged unchanged since a clean run, not checked again)"
    exit 0
fi

# A finding in a header is reported by every source that includes it: show each once.
cat "$out"/*.txt | grep -v -e '^[0-9]* warnings\{0,1\} generated\.$' -e '^Suppressed [0-9]* warnings'
findings=$(cat "$out"/*.txt | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u | wc -l)
echo "clang-tidy: $findings findings in $(sort -u "$out/failed" | wc -l) of ${#sources[@]} sources" >&2
exit 1
