#!/usr/bin/env bash
# The main job: builds the program and starts its window. With no supported device attached the
# window runs on simulated devices (--demo). Without a display it says so and lists the devices
# with zrctl instead.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev --target zrctl zr-keyboard zr_translations
zrctl=build/dev/src/cli/zrctl
window=build/dev/src/app/zr-keyboard
sim=()
if ! "$zrctl" list 2>/dev/null | grep -q .; then
  sim=(--simulate)
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): the window cannot open; listing the devices with zrctl instead."
  [[ ${#sim[@]} -gt 0 ]] && echo "(no supported device attached: using simulated devices)"
  "$zrctl" "${sim[@]}" list
  "$zrctl" "${sim[@]}" info keyboard
  exit 0
fi
if [[ ${#sim[@]} -gt 0 ]]; then
  echo "(no supported device attached: the window shows simulated devices; try the tray menu's \"Demo devices\")"
  exec "$window" --demo "$@"
fi
exec "$window" "$@"
