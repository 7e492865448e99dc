#!/usr/bin/env bash
# Filtering against the machine's reference: brellin-bench loads DIR and filters it by two
# words with many matches, two words with none and a rare word, then empties the box; `grep -i`
# and ripgrep (`rg -i`) answer the same questions over the same files (every word on the
# line), in the same run.
# usage: bench/filter-compare.sh DIR FROM TO [REPEAT]   (dates as YYYY-MM-DD)
set -euo pipefail
if [ $# -lt 3 ] || [ ! -d "$1" ]; then
  echo "usage: $0 DIR FROM TO [REPEAT]" >&2
  exit 2
fi
dir=$1 from=$2 to=$3 repeat=${4:-3}
bench=${BRELLIN_BENCH:-$(dirname "$0")/../build/bench/brellin-bench}
texts=("smith customer" "zzqx qqzz" "654321")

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
# Lines holding every word, case-insensitively: the first tool reads the files, the rest of
# the words narrow its output. $1 is the tool ("grep" or "rg").
all_words() {
  local tool=$1 first=$2
  shift 2
  if [ $# -eq 0 ]; then
    read_files "$tool" -c "$first" | awk '{ n += $NF } END { print n + 0 }'
  else
    read_files "$tool" "" "$first" | narrow "$tool" "$@"
  fi
}
read_files() { # tool, count flag or "", word
  if [ "$1" = grep ]; then
    xargs -0 -a "$list" cat | LC_ALL=C grep -i $2 -- "$3" || true
  else
    xargs -0 -a "$list" rg -i --no-filename -j 8 $2 -- "$3" || true
  fi
}
narrow() {
  local tool=$1 word=$2
  shift 2
  local flags=-i
  [ $# -eq 0 ] && flags=-ic
  if [ "$tool" = grep ]; then
    LC_ALL=C grep $flags -- "$word" | { [ $# -eq 0 ] && cat || narrow "$tool" "$@"; } || true
  else
    rg $flags -- "$word" | { [ $# -eq 0 ] && cat || narrow "$tool" "$@"; } || true
  fi
}

for text in "${texts[@]}"; do
  echo "filter \"$text\""
  "$bench" --folder "$dir" --from "$from" --to "$to" --filter "$text" --repeat "$repeat" |
    awk '{ print "  brellin " $0 }'
  for tool in grep rg; do
    # shellcheck disable=SC2086
    for ((run = 1; run <= repeat; run++)); do
      read -r ms lines <<<"$(milliseconds all_words $tool $text)"
      echo "  $tool -i lines=${lines:-0} ms=$ms"
    done
  done
done
