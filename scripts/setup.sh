#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, benchmark and fuzz.
# Safe to run again; works as root or through sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang pkg-config ccache git
  # core
  libjsoncpp-dev libudev-dev
  # platform adapters
  libpulse-dev libkissfft-dev libasound2-dev libcurl4-openssl-dev
  # the headset equaliser and microphone processing on the host: the sound server library, its
  # filter-chain and echo-cancel modules with the WebRTC processing, and for the tests a private
  # server with its null-sink plugin and its command line tools
  libpipewire-0.3-dev pipewire pipewire-bin libspa-0.2-modules libpipewire-0.3-modules
  libwebrtc-audio-processing1
  # headset audio tests: alsa-lib's PulseAudio control plugin gives them a real ALSA mixer
  libasound2-plugins
  # tests, benchmarks, fuzzing, sanitizers
  libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
  # update check tests: a local HTTPS server with a certificate authority made by the test
  openssl python3
  # audio tests: a sound server with a null sink, and tools to play into it
  pulseaudio pulseaudio-utils
  # the window: Qt 6 widgets, SVG, D-Bus, translations (lupdate/lrelease), CJK fonts
  qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  fonts-noto-cjk fonts-dejavu-core
  # GUI tests and the D-Bus session; the acceptance tests also look at the X server's windows
  # (xwininfo) and call the program over the bus (gdbus)
  xvfb dbus dbus-x11 x11-utils libglib2.0-bin
  # the Debian package (cpack -G DEB): library dependencies through dpkg-shlibdeps, which needs
  # file; its test validates the AppStream metainfo and the desktop entry
  dpkg-dev file appstream desktop-file-utils
)

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi

# The SDK server's end-to-end test runs the Node lighting client, which npm installs into the
# build tree when the test first runs. A node that came with its own npm is kept as it is.
if ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs)
fi
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages already installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
