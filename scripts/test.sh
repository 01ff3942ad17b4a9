#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build, then the ASan+UBSan and TSan builds,
# then a short run of every fuzz target. Stops at the first failure.
#   bash scripts/test.sh            all of it
#   bash scripts/test.sh dev        one preset only (dev, asan, tsan or fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(dev asan tsan fuzz)

for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  if [ "$preset" = fuzz ]; then
    bash scripts/fuzz-smoke.sh build/fuzz
  else
    ctest --preset "$preset"
  fi
done
