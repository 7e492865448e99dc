#!/usr/bin/env bash
# Filtering against the machine's reference: brellin-bench loads DIR and filters it by a
# two-word text and by a rare word, and `grep -i` answers the same questions over the same
# files (every word on the line), in the same run.
# usage: bench/filter-compare.sh DIR FROM TO [REPEAT]   (dates as YYYY-MM-DD)
set -euo pipefail
if [ $# -lt 3 ] || [ ! -d "$1" ]; then
  echo "usage: $0 DIR FROM TO [REPEAT]" >&2
  exit 2
fi
dir=$1 from=$2 to=$3 repeat=${4:-3}
bench=${BRELLIN_BENCH:-$(dirname "$0")/../build/bench/brellin-bench}
two_words="smith customer"
rare_word="654321"

list=$(mktemp)
trap 'rm -f "$list"' EXIT
find "$dir" -name '*.log' -type f -print0 >"$list"

milliseconds() { # runs "$@"; prints the elapsed milliseconds and the output's last line
  local start end out
  start=$(date +%s%N)
  out=$("$@" | tail -n 1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $out"
}
grep_all() { # lines holding every word, case-insensitively
  local first=$1
  shift
  if [ $# -eq 0 ]; then
    xargs -0 -a "$list" cat | LC_ALL=C grep -ic -- "$first" || true
  else
    xargs -0 -a "$list" cat | LC_ALL=C grep -i -- "$first" | grep_rest "$@"
  fi
}
grep_rest() {
  local word=$1
  shift
  if [ $# -eq 0 ]; then LC_ALL=C grep -ic -- "$word" || true; else LC_ALL=C grep -i -- "$word" | grep_rest "$@"; fi
}

for text in "$two_words" "$rare_word"; do
  echo "filter \"$text\""
  "$bench" --folder "$dir" --from "$from" --to "$to" --filter "$text" --repeat "$repeat" |
    awk '{ print "  brellin " $0; for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
           if (v["filter_ms"] > 0) printf "  brellin rows_per_s=%.0f\n", v["rows"] / (v["filter_ms"] / 1000) }'
  # shellcheck disable=SC2086
  for ((run = 1; run <= repeat; run++)); do
    read -r ms lines <<<"$(milliseconds grep_all $text)"
    echo "  grep -i lines=$lines ms=$ms"
  done
done
