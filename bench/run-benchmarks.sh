#!/usr/bin/env bash
# Runs the benchmarks that need a display, on 2 cores and on all cores.
#   bench/run-benchmarks.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
xvfb="$here/tests/run-in-xvfb.sh"
echo "== draw-queue replay, 2 cores"
LP_NUM_THREADS=2 taskset -c 0,1 "$xvfb" "$build/bench/drawqueue_bench" "$build/game" 1000 2000
echo "== draw-queue replay, all $(nproc) cores"
"$xvfb" "$build/bench/drawqueue_bench" "$build/game" 1000 2000
echo "== start-up"
"$xvfb" "$build/bench/startup_bench" "$build/game" 10
echo "== one tick of play (200 units in view, particles), 2 cores"
LP_NUM_THREADS=2 taskset -c 0,1 "$xvfb" "$build/bench/logic_bench" "$build/game" 500
echo "== peak memory, four computer sides on the largest map"
work=$(mktemp -d)
cp -r "$build/game"/. "$work"/
(cd "$work" && SDL_AUDIODRIVER=dummy "$xvfb" "$build/bench/memory_bench" 8)
rm -rf "$work"
