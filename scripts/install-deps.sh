#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing. The tests include
# the real window on a private X server (Xvfb) under a window manager (openbox), driven with
# xdotool; x11-utils gives xprop and xwininfo.
#   --fuzz    adds clang and its sanitizer runtimes, for tests/fuzz/run.sh
#   --window  adds ImageMagick, for taking screenshots of the real window
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libxkbcommon-dev
  fonts-dejavu-core xvfb xauth openbox xdotool x11-utils)
for option in "$@"; do
  case $option in
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  --window) packages+=(imagemagick) ;;
  *) echo "usage: $0 [--fuzz] [--window]" >&2 && exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
