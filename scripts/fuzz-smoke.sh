#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build: first each regression input under
# fuzz/regressions/<target>/ (inputs that once found a bug) and each committed seed, then a few
# seconds of fuzzing from the seeds (FUZZ_SECONDS, default 10) with a fixed random seed
# (FUZZ_SEED, default 1), so a failure here can be replayed; exploring with fresh seeds is the
# campaign's job.
# Long runs with a persistent corpus: scripts/fuzz-campaign.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(realpath "${1:-build/fuzz}")
seconds=${FUZZ_SECONDS:-10}
seed=${FUZZ_SEED:-1}
found=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in $(find "$build/fuzz" -maxdepth 2 -type f -executable -name 'fuzz_*' 2>/dev/null | sort); do
  found=1
  name=$(basename "$target")
  mkdir -p "$work/$name"
  mapfile -t known < <(find "$root/fuzz/regressions/$name" "$root/fuzz/corpus/$name" -type f \
    \( -path '*/regressions/*' -o -name 'seed-*' \) 2>/dev/null | sort)
  if [ ${#known[@]} -gt 0 ]; then
    echo "fuzz: $name replays ${#known[@]} regression and seed inputs"
    (cd "$work/$name" && "$target" "${known[@]}" >"$work/$name.replay.log" 2>&1) || {
      tail -n 60 "$work/$name.replay.log"
      echo "fuzz: $name failed on a known input"
      exit 1
    }
    cp "${known[@]}" "$work/$name/" 2>/dev/null || true
  fi
  echo "fuzz: $name for ${seconds}s (seed $seed)"
  (cd "$work/$name" && "$target" -seed="$seed" -max_total_time="$seconds" -print_final_stats=0 "$work/$name" 2>"$work/$name.log") || {
    tail -n 60 "$work/$name.log"
    echo "fuzz: $name failed"
    exit 1
  }
done
[ "$found" = 1 ] || echo "fuzz: no targets built"
