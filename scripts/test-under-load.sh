#!/usr/bin/env bash
# Runs the whole suite as a slow, busy two-core machine would: the suite and
# four CPU hogs (stress-ng) pinned to the same two cores, RUNS times in a row
# (3 by default), printing how long each run took.  Stops at the first red
# run.  The cores are 0 and 1 unless CORES says otherwise (e.g. CORES=2,3).
#
#   scripts/test-under-load.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
cores=${CORES:-0,1}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
taskset -c "$cores" stress-ng --cpu 4 --quiet &
hogs=$!
trap 'kill "$hogs" 2>/dev/null; wait "$hogs" 2>/dev/null' EXIT
for run in $(seq 1 "$runs"); do
  start=$SECONDS
  if ! taskset -c "$cores" bash "$here/scripts/test.sh" >"$here/build/under-load-$run.log" 2>&1; then
    tail -n 40 "$here/build/under-load-$run.log"
    echo "test-under-load: run $run of $runs failed after $((SECONDS - start)) s (build/under-load-$run.log)" >&2
    exit 1
  fi
  grep -E 'tests passed|Total Test time' "$here/build/under-load-$run.log"
  echo "test-under-load: run $run of $runs green in $((SECONDS - start)) s"
done
