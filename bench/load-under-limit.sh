#!/usr/bin/env bash
# Loads each FOLDER with brellin-bench inside a control group whose memory is limited to
# LIMIT_MB (no swap) and prints, per folder, "loaded" (all rows), "refused" (the program's
# "Not enough memory ..." message before anything is read), "stopped" (the same message after
# some rows) or "KILLED" (what must never happen), with the bench's line.
# Needs root: it makes a group under the cgroup v1 memory hierarchy (/sys/fs/cgroup/memory)
# or, on a unified (v2) hierarchy, under /sys/fs/cgroup, and removes it afterwards.
# No swap, as a container limited to its memory has: v2 sets memory.swap.max to 0, v1 limits
# memory and swap together (memory.memsw.limit_in_bytes, where the kernel accounts swap) to
# the same figure and sets memory.swappiness to 0. MEMSW=no leaves those two out on v1.
# usage: bench/load-under-limit.sh LIMIT_MB FOLDER...   (days 2023-01-01 to 2024-12-31)
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 LIMIT_MB FOLDER..." >&2
  exit 2
fi
limit_mb=$1
shift
bench=${BRELLIN_BENCH:-$(dirname "$0")/../build/bench/brellin-bench}
bytes=$((limit_mb * 1024 * 1024))

if [ -f /sys/fs/cgroup/cgroup.controllers ]; then # v2
  group=/sys/fs/cgroup/brellin-load-$$
  mkdir "$group"
  echo "$bytes" >"$group/memory.max"
  echo 0 >"$group/memory.swap.max" 2>/dev/null || true
else # v1
  group=/sys/fs/cgroup/memory/brellin-load-$$
  mkdir "$group"
  echo "$bytes" >"$group/memory.limit_in_bytes"
  if [ "${MEMSW:-yes}" != no ] && [ -f "$group/memory.memsw.limit_in_bytes" ]; then
    echo "$bytes" >"$group/memory.memsw.limit_in_bytes"
    echo 0 >"$group/memory.swappiness"
  fi
fi
trap 'rmdir "$group" 2>/dev/null || true' EXIT

for folder in "$@"; do
  err=$(mktemp)
  set +e
  line=$(sh -c 'echo $$ >"$1/cgroup.procs" && exec "$2" --folder "$3" --from 2023-01-01 --to 2024-12-31' \
    sh "$group" "$bench" "$folder" 2>"$err")
  status=$?
  set -e
  if [ $status -eq 0 ]; then
    verdict=loaded
  elif [ $status -eq 1 ] && grep -q "loading stopped after" "$err"; then
    verdict=stopped
  elif [ $status -eq 1 ] && grep -q "Not enough" "$err"; then
    verdict=refused
  else
    verdict="KILLED (exit $status)"
  fi
  echo "limit_mb=$limit_mb folder=$folder $verdict ${line:-$(grep -o 'Not enough.*' "$err" | head -1)}"
  rm -f "$err"
done
