#!/usr/bin/env bash
# Long fuzz runs with a persistent corpus per target.
#
#   bash scripts/fuzz-campaign.sh [seconds-per-target] [targets...]
#
# Each target runs for the given time (default 600 s) on fuzz/corpus/<target>/, which holds the
# committed seed inputs ("seed-*") and collects what the run finds (not committed: .gitignore).
# After the run the found inputs are merged into a minimal set (libFuzzer -merge=1), so the
# folder keeps the seeds and only the inputs that add coverage. Crashes, leaks and time-outs are
# written to build/fuzz-findings/<target>/; turn each into a fixed bug and a regression input
# under fuzz/regressions/<target>/ (scripts/fuzz-smoke.sh replays those).
#
# Environment:
#   FUZZ_BUILD  the fuzz build tree (default build/fuzz; `cmake --preset fuzz` makes it)
#   FUZZ_RUNS   also stop a target after this many executions (e.g. 10000000)
#   FUZZ_NICE   niceness of the fuzzer processes (default 10)
#   FUZZ_JOBS   fuzz each target with this many processes at once (libFuzzer -fork; default 1);
#               -runs and the time limit then count across all of them
#   FUZZ_TMPDIR where the file-system target makes its scratch folders (default /dev/shm when
#               it is writable: the same system calls, and the millions of small files it
#               writes and renames stay off the disk); each run's folder is removed after it
#   ASAN_OPTIONS  default malloc_context_size=0: no allocation stack is recorded for every
#               allocation, which doubles the speed of the allocation-heavy loaders; replay a
#               finding without it for the full report
#
# At the end one line per target: executions, executions per second, coverage (cov: edges,
# ft: features, from libFuzzer's final statistics), corpus size and crashes. Exits non-zero
# when any target found a crash.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-600}
shift || true
build=$(realpath "${FUZZ_BUILD:-build/fuzz}")
runs=${FUZZ_RUNS:--1}
niceness=${FUZZ_NICE:-10}
jobs=${FUZZ_JOBS:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0}
scratch_base=${FUZZ_TMPDIR:-}
if [ -z "$scratch_base" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_base=/dev/shm; else scratch_base=/tmp; fi
fi
findings="$root/build/fuzz-findings"
logs="$root/build/fuzz-logs"
mkdir -p "$findings" "$logs"

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "fuzz-campaign: seconds per target must be a positive whole number, not '$seconds'" >&2
  exit 2
fi

if ! [[ "$jobs" =~ ^[0-9]+$ ]] || [ "$jobs" -eq 0 ]; then
  echo "fuzz-campaign: FUZZ_JOBS must be a positive whole number, not '$jobs'" >&2
  exit 2
fi
declare -a parallel=()
if [ "$jobs" -gt 1 ]; then
  parallel=(-fork="$jobs")
fi

declare -a targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  while IFS= read -r exe; do
    targets+=("$(basename "$exe")")
  done < <(find "$build/fuzz" -maxdepth 2 -type f -executable -name 'fuzz_*' 2>/dev/null | sort)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-campaign: no fuzz targets in $build (run cmake --preset fuzz and build it)" >&2
  exit 2
fi

# Prints "name executions exec/s cov ft corpus crashes" from one run's log.
summarise() {
  local name=$1 log=$2 corpus=$3 crashes=$4 elapsed=$5
  local execs speed cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ -z "$execs" ]; then
    # A run of several processes prints no final statistics; its status lines ("#N: cov: ...")
    # count the executions of all of them, and the speed is taken over the run's wall time.
    execs=$(grep -Eo '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    if [ -n "$execs" ] && [ "$elapsed" -gt 0 ]; then speed=$((execs / elapsed)); fi
  fi
  # The last status line ("#N  DONE cov: X ft: Y ..." or a pulse) carries the coverage.
  cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -n 1 | awk '{print $2}')
  ft=$(grep -Eo 'ft: [0-9]+' "$log" | tail -n 1 | awk '{print $2}')
  printf '%-26s %12s %9s %7s %7s %7s %7s\n' "$name" "${execs:-?}" "${speed:-?}" "${cov:-?}" \
    "${ft:-?}" "$(find "$corpus" -type f | wc -l)" "$crashes"
}

declare -a summary=()
failed=0
for name in "${targets[@]}"; do
  exe=$(find "$build/fuzz" -maxdepth 2 -type f -executable -name "$name" | head -n 1)
  if [ -z "$exe" ]; then
    echo "fuzz-campaign: no target $name in $build" >&2
    failed=1
    continue
  fi
  corpus="$root/fuzz/corpus/$name"
  found="$findings/$name"
  mkdir -p "$corpus" "$found"
  log="$logs/$name.log"
  before=$(find "$found" -type f | wc -l)
  echo "fuzz-campaign: $name for ${seconds}s (log $log)"
  # A target's scratch folder outlives its process (libFuzzer ends without running destructors).
  scratch=$(mktemp -d "$scratch_base/zr-fuzz-run-XXXXXX")
  started=$(date +%s)
  (cd "$found" && TMPDIR=$scratch nice -n "$niceness" "$exe" "${parallel[@]}" \
    -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 -artifact_prefix="$found/" \
    "$corpus" >"$log" 2>&1)
  status=$?
  elapsed=$(($(date +%s) - started))
  crashes=$(($(find "$found" -type f | wc -l) - before))
  if [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ]; then
    crashes=1  # stopped for a reason that left no input (an abort in start-up, a signal)
  fi
  if [ "$crashes" -gt 0 ]; then
    failed=1
    tail -n 40 "$log"
  fi

  # Keep only the inputs that add coverage: merge the corpus into an empty folder.
  merged=$(mktemp -d "$root/build/fuzz-merge-XXXXXX")
  if TMPDIR=$scratch nice -n "$niceness" "$exe" -merge=1 "$merged" "$corpus" >"$log.merge" 2>&1; then
    find "$corpus" -type f ! -name 'seed-*' -delete
    find "$merged" -type f -exec mv -n -t "$corpus" {} +
  else
    echo "fuzz-campaign: merging the corpus of $name failed (see $log.merge); corpus kept whole" >&2
  fi
  rm -rf "$merged" "$scratch"
  summary+=("$(summarise "$name" "$log" "$corpus" "$crashes" "$elapsed")")
done

echo
printf '%-26s %12s %9s %7s %7s %7s %7s\n' target executions exec/s cov ft corpus crashes
printf '%s\n' "${summary[@]}"
exit "$failed"
