#!/usr/bin/env bash
# scripts/test-under-load.sh's reports, on a copy of it beside stand-ins for
# the scripts it runs (and for taskset and stress-ng): the stand-in suite
# holds in one round, fails two tests in the next, fails its build in the
# third and ends without ctest's summary in the fourth.  Every round must be
# run and reported with its counts or its reason, the last line must count
# the rounds held, the exit status must say a round failed, the build and
# the suite must run pinned to the cores, the arguments after RUNS must
# reach the suite, and the hogs must be gone once it ends.  A second copy
# whose rounds all hold must say so and exit 0.
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d /tmp/dorvane-under-load-XXXXXX)
trap 'rm -rf "$dir"' EXIT
failed=0
check() { if ! eval "$1"; then echo "FAIL: $2" >&2; failed=1; fi; }

mkdir -p "$dir/bin"
cat >"$dir/bin/taskset" <<'STUB'
#!/usr/bin/env bash
# taskset -c CORES COMMAND...: the command, told the cores it was given.
[ "$1" = -c ] || { echo "stand-in taskset: $*" >&2; exit 1; }
export PINNED_TO=$2
shift 2
exec "$@"
STUB
cat >"$dir/bin/stress-ng" <<'STUB'
#!/usr/bin/env bash
echo "$$ ${PINNED_TO:-nowhere} $*" >>"$ROOT/hogs"
exec sleep 600
STUB
chmod +x "$dir/bin/taskset" "$dir/bin/stress-ng"

# copy ROOT: the script under test in ROOT/scripts, beside the stand-ins.
copy() {
  mkdir -p "$1/scripts"
  cp "$source_dir/scripts/test-under-load.sh" "$1/scripts/"
  echo 'exit 0' >"$1/scripts/install-deps.sh"
  echo 'echo "build ${PINNED_TO:-nowhere}" >>"$ROOT/ran"' >"$1/scripts/build.sh"
  cat >"$1/scripts/test.sh" <<'STUB'
round=$(($(grep -c '^test ' "$ROOT/ran" 2>/dev/null) + 1))
echo "test ${PINNED_TO:-nowhere} $*" >>"$ROOT/ran"
outcome=held
[ -n "${MIXED:-}" ] && outcome=$(sed -n "${round}p" <<<$'held\nred\nbuild\nnosummary')
case $outcome in
  held)
    echo "Test project $ROOT/build"
    echo "100% tests passed, 0 tests failed out of 5"
    echo "Total Test time (real) =   1.00 sec" ;;
  red)
    echo "Test project $ROOT/build"
    echo "60% tests passed, 2 tests failed out of 5"
    echo "Total Test time (real) =   1.00 sec"
    echo "The following tests FAILED:"
    echo "	  3 - planted.one (Failed)"
    echo "	  4 - planted.two (Timeout)"
    echo "Errors while running CTest"
    exit 8 ;;
  build)
    echo "ninja: build stopped: subcommand failed."
    exit 1 ;;
  nosummary)
    echo "Test project $ROOT/build"
    echo "CMake Error: listing the tests timed out"
    exit 8 ;;
esac
STUB
}

copy "$dir/mixed"
(cd / && ROOT=$dir/mixed MIXED=1 PATH="$dir/bin:$PATH" timeout 120 bash "$dir/mixed/scripts/test-under-load.sh" 4 -R quick \
  >"$dir/mixed.out" 2>&1)
rc=$?
cat "$dir/mixed.out"
out=$dir/mixed.out
has() { grep -qE -- "$1" "$out"; }
check '[ $rc -ne 0 ] && [ $rc -ne 124 ]' "a run with failed rounds exited with status $rc"
check 'has "^test-under-load: round 1 of 4 held: 5 passed, 0 failed in [0-9]+ s$"' "round 1 was not reported as held with its counts"
check 'has "^test-under-load: round 2 of 4 failed: 3 passed, 2 failed in [0-9]+ s \(build/under-load-2.log\)$"' \
  "round 2 was not reported as failed with its counts"
check 'has "3 - planted.one \(Failed\)" && has "4 - planted.two \(Timeout\)"' "round 2's failed tests were not named"
check 'has "^test-under-load: round 3 of 4 failed: its build failed, no test ran \(status 1\), in [0-9]+ s"' \
  "round 3's failed build was not reported"
check 'has "^test-under-load: round 4 of 4 failed: ctest printed no summary \(status 8\), in [0-9]+ s"' \
  "round 4's missing summary was not reported"
check '[ "$(tail -n 1 "$out")" = "test-under-load: 1 of 4 rounds held; failed: 2 3 4" ]' "the last line does not count the rounds held"
check '[ "$(grep -c "^test 0,1 -R quick$" "$dir/mixed/ran")" = 4 ]' \
  "the suite did not run four times on cores 0,1 with the arguments after RUNS"
check '[ "$(head -n 1 "$dir/mixed/ran")" = "build 0,1" ]' "the build before the rounds did not run on cores 0,1"
check 'grep -qE "^[0-9]+ 0,1 --cpu 4" "$dir/mixed/hogs"' "the hogs did not run on cores 0,1"
check '[ -f "$dir/mixed/build/under-load-2.log" ]' "round 2 left no log in the copy's build folder"

# hogs_end COPY: the stand-in hogs the copy's script started, once they
# have ended (within a generous while) or been given up on and stopped.
hogs_end() {
  hog=$(cut -d" " -f1 "$1/hogs" 2>/dev/null | head -n 1)
  for _ in $(seq 300); do
    [ -n "$hog" ] && kill -0 "$hog" 2>/dev/null || break
    sleep 0.1
  done
  hogs_outlived=0
  [ -n "$hog" ] && kill -0 "$hog" 2>/dev/null && hogs_outlived=1 && kill "$hog" 2>/dev/null
  [ -n "$hog" ]
}

# The hogs end with the script.
check 'hogs_end "$dir/mixed" && [ $hogs_outlived = 0 ]' "the hogs outlived the script"

copy "$dir/green"
ROOT=$dir/green CORES=2,3 PATH="$dir/bin:$PATH" timeout 120 bash "$dir/green/scripts/test-under-load.sh" 2 >"$dir/green.out" 2>&1
rc=$?
cat "$dir/green.out"
check '[ $rc = 0 ]' "a run whose rounds all held exited with status $rc"
check '[ "$(tail -n 1 "$dir/green.out")" = "test-under-load: 2 of 2 rounds held" ]' "the last line of a green run is wrong"
check '[ "$(grep -c "^test 2,3 $" "$dir/green/ran")" = 2 ]' "CORES=2,3 did not pin the suite there"
hogs_end "$dir/green"
exit $failed
