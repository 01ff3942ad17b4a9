#!/usr/bin/env bash
# Renders the window offscreen to PNG files under build/screenshots/: the main window with each
# device page (the keyboard's lighting also in its custom and music effects) and with no device,
# the settings window (alone and over the main window), the about window, the skin frame and the
# tray menus, in English and Simplified Chinese, at 1x and 2x. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev --target zr-keyboard-screenshots zr_translations >/dev/null
out=build/screenshots
mkdir -p "$out"
for lang in en zh_CN; do
  for scale in 1 2; do
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale \
      build/dev/src/app/zr-keyboard-screenshots --out "$out" --lang "$lang" --tag "${scale}x" \
      2>&1 | grep -v -e 'XDG_RUNTIME_DIR' -e 'does not support raise' || true
  done
done
echo "screenshots in $out/"
