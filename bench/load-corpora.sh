#!/usr/bin/env bash
# Writes the corpora of the memory benchmarks below ROOT, one dated file each:
#   ROOT/short  MB of 11-byte lines ("10:00:00|u" and LF)
#   ROOT/empty  MB/10 of empty lines (CR LF)
#   ROOT/long   MB of 2,000-byte lines
# usage: bench/load-corpora.sh ROOT [MB]   (MB defaults to 200)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 ROOT [MB]" >&2
  exit 2
fi
root=$1
mb=${2:-200}

# Repeats LINE until the file at PATH holds BYTES bytes (whole lines).
fill() {
  local path=$1 line=$2 bytes=$3
  mkdir -p "$(dirname "$path")"
  awk -v line="$line" -v bytes="$bytes" 'BEGIN {
    block = ""; for (i = 0; i < 4096; i++) block = block line
    n = int(bytes / length(line)); full = int(n / 4096)
    for (i = 0; i < full; i++) printf "%s", block
    for (i = full * 4096; i < n; i++) printf "%s", line
  }' >"$path"
}

long=$(printf '10:00:00.000|user|key|%*s|1\n' 1970 '' | tr ' ' 'v')
fill "$root/short/2023/01/2023_01_01.log" $'10:00:00|u\n' $((mb * 1000000))
fill "$root/empty/2023/01/2023_01_01.log" $'\r\n' $((mb * 100000))
fill "$root/long/2023/01/2023_01_01.log" "$long"$'\n' $((mb * 1000000))
for c in short empty long; do
  echo "$c: $(wc -c <"$root/$c/2023/01/2023_01_01.log") bytes"
done
