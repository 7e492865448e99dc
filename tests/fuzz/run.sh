#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz and runs TARGET (or all of
# them side by side, one process each) for SECONDS. Seeds come from tests/fuzz/corpus; what
# a run learns stays in build-fuzz/corpus, crashing inputs in build-fuzz/artifacts/TARGET,
# the output in build-fuzz/logs/TARGET.log.
#   tests/fuzz/run.sh inivalue 600
#   tests/fuzz/run.sh all 600
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh --fuzz
targets=(inivalue logfile filter detail position filenames)
[ $# -eq 2 ] || { echo "usage: $0 TARGET|all SECONDS (targets: ${targets[*]})" >&2; exit 2; }
[ "$1" = all ] || targets=("$1")
seconds=$2

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DBRELLIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  "$build/tests/fuzz/fuzz_$t" "$build/corpus/$t" "tests/fuzz/corpus/$t" \
    -artifact_prefix="$build/artifacts/$t/" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then result=clean; else result=FINDING; status=1; fi
  echo "${targets[$i]}: $result; $(grep -Eo '#[0-9]+.*cov: [0-9]+' "$build/logs/${targets[$i]}.log" | tail -1)"
done
exit $status
