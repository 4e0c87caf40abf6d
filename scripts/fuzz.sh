#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into build-fuzz/ (every library they link
# instrumented, with AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for SECONDS
# (default 30), all at once, each on a copy of its seed corpus in a scratch folder. Fails when a
# target finds a crash, a hang or a broken property, and names the input that shows it.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-30}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

cxx=$(./scripts/find-clang-tool.sh clang++ || true)
if [ -z "$cxx" ]; then
    echo "clang++ is missing: run scripts/setup.sh" >&2
    exit 1
fi

dir=build-fuzz
# The build type of this folder alone: coverage for the fuzzer in every object; the sanitizers
# come from VARNOKE_SANITIZE, as in the sanitizer build.
cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS_FUZZ="" \
    -DVARNOKE_SANITIZE=ON -DVARNOKE_FUZZ=ON -DVARNOKE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target varnoke_fuzzers

# Inputs longer than these reach nothing new: a hive or a journal of a few keys or steps, a
# path past the kernel's limit, a handful of arguments, one number and one pattern.
declare -A max_len=(
    [fuzz_hive]=4096
    [fuzz_journal]=4096
    [fuzz_pathname]=9000
    [fuzz_commandline]=1024
    [fuzz_conversions]=256
    [fuzz_wildcard]=256
)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The locale the conversions read, pinned for the targets only (the shell may not have it).
locale=(LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 LANGUAGE=en_US TZ=UTC)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts="$root/$dir/artifacts"
logs="$root/$dir/logs"
mkdir -p "$artifacts" "$logs"

pids=()
targets=()
for target in "${!max_len[@]}"; do
    mkdir -p "$scratch/$target" "$artifacts/$target"
    cp tests/fuzz/corpus/"$target"/* "$scratch/$target/"
    # Each runs in its own scratch folder, the journal's files included.
    (cd "$scratch" && env "${locale[@]}" TMPDIR="$scratch" "$root/$dir/tests/fuzz/$target" \
        -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/tests/fuzz/$target.dict" \
        -artifact_prefix="$artifacts/$target/" "$scratch/$target" >"$logs/$target.log" 2>&1) &
    pids+=($!)
    targets+=("$target")
done

failed=0
printf '%-18s %12s %8s %8s %6s  %s\n' target runs exec/s cov ft result
for i in "${!pids[@]}"; do
    target=${targets[$i]}
    log="$logs/$target.log"
    status=0
    wait "${pids[$i]}" || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    crash=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    result=ok
    if [ "$status" -ne 0 ] || [ -n "$crash" ]; then
        failed=1
        result="FAILED (exit $status) ${crash:-no input written}; log $log"
    fi
    printf '%-18s %12s %8s %8s %6s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" \
        "${ft:-?}" "$result"
done

if [ "$failed" -ne 0 ]; then
    echo "A fuzz target failed: rerun one input with build-fuzz/tests/fuzz/<target> <input>" >&2
    exit 1
fi
