#!/usr/bin/env bash
# The main job: builds the program and runs it. Until the window exists this is zrctl; where
# no supported device is attached it runs against simulated devices.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev --target zrctl
zrctl=build/dev/src/cli/zrctl
sim=()
if ! "$zrctl" list 2>/dev/null | grep -q .; then
  echo "(no supported device attached: using simulated devices)"
  sim=(--simulate)
fi
"$zrctl" "${sim[@]}" list
"$zrctl" "${sim[@]}" info keyboard
