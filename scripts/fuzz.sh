#!/usr/bin/env bash
# Builds the readers' fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs them.
#
#   fuzz.sh check [RUNS]                 every target over its seeds, then RUNS
#                                        more inputs (default 500), one after another
#   fuzz.sh run SECONDS [PARALLEL] [TARGET...]
#                                        every target (or those named) for SECONDS,
#                                        PARALLEL at a time (default 4); the corpora
#                                        grow in build/fuzz/corpus, the logs go to
#                                        build/fuzz/logs, a summary is printed at the end
#
# Seeds: tests/fuzz/seeds/TARGET (files that once failed among them) and the
# game's own files of the reader's kind.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build/fuzz"
targets=(settings roster officers mapfile mappreview mapeditor save missionsave profile missionlist missiondata commit
  datafile picture musicform)

build() {
  if [ ! -f "$out/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$out" -DDORVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$out" -j "${FUZZ_BUILD_JOBS:-4}" >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "fuzz: the fuzz targets did not build" >&2
    exit 1
  }
}

# The game's own files a reader of that kind takes.
game_files() {
  local c="$here/content/player" d="$here/tests/fixtures/damaged"
  case "$1" in
    roster) echo "$c/data/players.dat" "$c/data/missionplayers.dat" "$d/roster-power-level-overflow.dat" ;;
    officers) echo "$d/officers-power-level-overflow.characters" ;;
    mapfile | mappreview | mapeditor) echo "$c"/maps/*.map "$c"/missions/*.map "$here"/tests/fixtures/maps/*.map ;;
    save) echo "$d/save-power-meter-max.sav" ;;
    profile) echo "$c"/ai/*.ai "$c"/maps/*.ai "$c"/missions/*.ai ;;
    missionlist) echo "$c/missions/missionlist.txt" ;;
    missiondata) echo "$c"/missions/*.dat ;;
    datafile) echo "$d"/datafile-*.dat ;;
  esac
}

# A corpus folder of the target's seeds and game files.
corpus() {
  local name=$1 dir=$2
  mkdir -p "$dir"
  if [ -d "$here/tests/fuzz/seeds/$name" ]; then cp "$here/tests/fuzz/seeds/$name"/* "$dir"/ 2>/dev/null || true; fi
  for f in $(game_files "$name"); do [ -f "$f" ] && cp "$f" "$dir/"; done
  return 0
}

cmd=${1:-check}
case "$cmd" in
  check)
    runs=${2:-500}
    build
    failed=0
    for t in "${targets[@]}"; do
      tmp=$(mktemp -d)
      corpus "$t" "$tmp"
      if "$out/tests/fuzz/${t}_fuzz" -runs="$runs" -seed=1 -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$out/check-$t-" "$tmp" \
        >"$out/check-$t.log" 2>&1; then
        echo "fuzz: $t ok ($(ls "$tmp" | wc -l) inputs kept after $runs runs)"
      else
        echo "fuzz: $t FAILED" >&2
        tail -n 60 "$out/check-$t.log" >&2
        failed=$((failed + 1))
      fi
      rm -rf "$tmp"
    done
    echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
    [ "$failed" -eq 0 ]
    ;;
  run)
    secs=${2:?how many seconds per target}
    par=${3:-4}
    shift 3 2>/dev/null || shift $#
    [ $# -gt 0 ] && targets=("$@")
    build
    mkdir -p "$out/logs" "$out/corpus" "$out/crashes"
    for t in "${targets[@]}"; do corpus "$t" "$out/corpus/$t"; done
    printf '%s\n' "${targets[@]}" | xargs -P "$par" -I{} sh -c \
      '"$0/tests/fuzz/{}_fuzz" -max_total_time="$1" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$0/crashes/{}-" "$0/corpus/{}" >"$0/logs/{}.log" 2>&1 || echo "fuzz: {} FAILED, see $0/logs/{}.log"' \
      "$out" "$secs"
    printf '%-12s %12s %8s %8s %s\n' target runs cov ft result
    for t in "${targets[@]}"; do
      log="$out/logs/$t.log"
      runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
      last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
      cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo "?")
      ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo "?")
      res=ok
      grep -q 'ERROR: \|runtime error\|deadly signal\|Timeout\|out-of-memory' "$log" && res=FAILED
      printf '%-12s %12s %8s %8s %s\n' "$t" "$runs" "$cov" "$ft" "$res"
    done
    ;;
  *)
    sed -n '2,14p' "$0"
    exit 2
    ;;
esac
