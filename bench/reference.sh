#!/usr/bin/env bash
# The machine's reference for the benchmark: how long `cat`, `wc -l`, `grep -i` and ripgrep
# (`rg -i`, when installed) take over the same *.log files that brellin-bench loads, run after
# run in the same session. Both look for a word that is in no line, so they read everything.
# usage: bench/reference.sh DIR [REPEAT]
set -euo pipefail
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 DIR [REPEAT]" >&2
  exit 2
fi
dir=$1
repeat=${2:-3}
absent=zqxjwvk

list=$(mktemp)
trap 'rm -f "$list"' EXIT
find "$dir" -name '*.log' -type f -print0 >"$list"
files=$(tr -cd '\0' <"$list" | wc -c)
bytes=$(xargs -0 -a "$list" cat | wc -c)

seconds() { # runs "$@" with its output discarded; prints the elapsed seconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

for ((run = 1; run <= repeat; run++)); do
  cat_s=$(seconds xargs -0 -a "$list" cat)
  wc_s=$(seconds xargs -0 -a "$list" wc -l)
  grep_s=$(seconds xargs -0 -a "$list" grep -i -c -- "$absent" || true)
  rg_s=none
  if command -v rg >/dev/null; then
    rg_s=$(seconds xargs -0 -a "$list" rg -i -c -- "$absent" || true)
  fi
  lines=$(xargs -0 -a "$list" cat | wc -l)
  echo "files=$files bytes=$bytes lines=$lines cat_s=$cat_s wc_l_s=$wc_s grep_i_s=$grep_s rg_s=$rg_s"
done
