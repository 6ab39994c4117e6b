#!/usr/bin/env bash
# Runs the whole suite as a slow, busy two-core machine would: the build, then
# the suite and four CPU hogs (stress-ng), all pinned to the same two cores,
# RUNS times in a row (3 by default).  Every round runs whatever the ones
# before it did; each is reported with its passed and failed counts (from
# ctest's summary; a round whose build failed or that printed no summary
# counts as failed) and its time, and the last line says how many rounds
# held.  Exits non-zero when any round failed.  The cores are 0 and 1 unless
# CORES says otherwise (e.g. CORES=2,3).  Arguments after RUNS go to ctest,
# e.g. to run a few tests only:
#
#   scripts/test-under-load.sh [RUNS [CTEST-ARGUMENTS...]]
#   scripts/test-under-load.sh 3 -R 'ai_game_asan|e2e.map_editor'
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
[ $# -gt 0 ] && shift
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: test-under-load.sh [RUNS [CTEST-ARGUMENTS...]] (RUNS a count, not \"$runs\")" >&2
  exit 2
fi
cores=${CORES:-0,1}
say() { echo "test-under-load: $*"; }

bash "$here/scripts/install-deps.sh" || exit 1
mkdir -p "$here/build"
start=$SECONDS
if taskset -c "$cores" bash "$here/scripts/build.sh" >"$here/build/under-load-build.log" 2>&1; then
  say "built on cores $cores in $((SECONDS - start)) s"
else
  tail -n 40 "$here/build/under-load-build.log"
  say "the build on cores $cores failed after $((SECONDS - start)) s (build/under-load-build.log); every round builds again"
fi

taskset -c "$cores" stress-ng --cpu 4 --quiet &
hogs=$!
trap 'kill "$hogs" 2>/dev/null; wait "$hogs" 2>/dev/null' EXIT

held=0
failed_rounds=""
for run in $(seq 1 "$runs"); do
  log="$here/build/under-load-$run.log"
  start=$SECONDS
  taskset -c "$cores" bash "$here/scripts/test.sh" "$@" >"$log" 2>&1
  rc=$?
  took=$((SECONDS - start))
  # "99% tests passed, 2 tests failed out of 876"
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$summary" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
    counts="$((total - failed)) passed, $failed failed"
    if [ "$failed" = 0 ] && [ $rc = 0 ]; then
      held=$((held + 1))
      say "round $run of $runs held: $counts in $took s"
      continue
    fi
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$log" | grep -vE '^(Errors while running CTest|The following tests FAILED:)'
    if [ "$failed" = 0 ]; then
      say "round $run of $runs failed: $counts, yet the suite exited with status $rc, in $took s (build/under-load-$run.log)"
    else
      say "round $run of $runs failed: $counts in $took s (build/under-load-$run.log)"
    fi
  else
    tail -n 20 "$log"
    if grep -q '^Test project ' "$log"; then
      why="ctest printed no summary (status $rc)"
    else
      why="its build failed, no test ran (status $rc)"
    fi
    say "round $run of $runs failed: $why, in $took s (build/under-load-$run.log)"
  fi
  failed_rounds="$failed_rounds $run"
done

if [ -z "$failed_rounds" ]; then
  say "$held of $runs rounds held"
else
  say "$held of $runs rounds held; failed:$failed_rounds"
  exit 1
fi
