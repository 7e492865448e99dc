#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window checks need, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libxkbcommon-dev
  fonts-dejavu-core clang libclang-rt-14-dev xvfb xauth xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
