#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds (FUZZ_SECONDS, default 10).
# Long runs: FUZZ_SECONDS=600 bash scripts/fuzz-smoke.sh build/fuzz
set -euo pipefail
build=$(realpath "${1:-build/fuzz}")
seconds=${FUZZ_SECONDS:-10}
found=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in $(find "$build/fuzz" -maxdepth 2 -type f -executable -name 'fuzz_*' 2>/dev/null | sort); do
  found=1
  name=$(basename "$target")
  mkdir -p "$work/$name"
  echo "fuzz: $name for ${seconds}s"
  (cd "$work/$name" && "$target" -max_total_time="$seconds" -print_final_stats=0 "$work/$name" 2>"$work/$name.log") || {
    tail -n 60 "$work/$name.log"
    echo "fuzz: $name failed"
    exit 1
  }
done
[ "$found" = 1 ] || echo "fuzz: no targets built"
