#!/usr/bin/env bash
# Installs what is missing, builds the program, installs it into dist/ and starts it there:
# the program keeps "settings.ini" in its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-run
cmake --install build-run --prefix dist
exec dist/brellin "$@"
