#!/usr/bin/env bash
# Filters by boxes of many words: brellin-bench loads DIR and times Enter on
#   copies    16,384 copies of "a"
#   distinct  the 1,000 most frequent words of the logs, the most frequent first, so that
#             most rows pass many words before one fails
#   pasted    a few thousand characters of the logs' own lines, as a user might paste them
# Words are taken from the ASCII letters and digits of the files' bytes.
# usage: bench/filter-words.sh DIR FROM TO [REPEAT]   (dates as YYYY-MM-DD)
set -euo pipefail
if [ $# -lt 3 ] || [ ! -d "$1" ]; then
  echo "usage: $0 DIR FROM TO [REPEAT]" >&2
  exit 2
fi
dir=$1 from=$2 to=$3 repeat=${4:-3}
bench=${BRELLIN_BENCH:-$(dirname "$0")/../build/bench/brellin-bench}

first_log=$(find "$dir" -name '*.log' -type f | sort | awk 'NR == 1')
[ -n "$first_log" ] || { echo "$0: no *.log under $dir" >&2; exit 1; }
ascii_words() { LC_ALL=C cut -d '|' -f 2-4 | LC_ALL=C tr -c 'A-Za-z0-9\n' ' '; }

copies=$(printf 'a %.0s' $(seq 16384))
distinct=$(ascii_words <"$first_log" | tr ' ' '\n' | LC_ALL=C tr 'A-Z' 'a-z' |
  grep -E '^.{2,}$' | sort | uniq -c | sort -k1,1nr -k2 | awk 'NR <= 1000 { print $2 }' |
  paste -sd ' ')
pasted=$(ascii_words <"$first_log" | tr '\n' ' ' | tr -s ' ' | cut -c 1-3000)

for name in copies distinct pasted; do
  text=${!name}
  words=$(wc -w <<<"$text")
  echo "filter $name: $words words, ${#text} characters"
  "$bench" --folder "$dir" --from "$from" --to "$to" --filter "$text" --repeat "$repeat" |
    sed 's/^/  /'
done
