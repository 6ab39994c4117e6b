#!/usr/bin/env bash
# bench/startup_bench on a game folder that a game run has left its log and
# its settings in, the log holding the very lines the bench waits for.  A
# stand-in game that ends without writing a line must fail the bench with no
# figure; one that waits half a second, then writes them (only when no old
# settings are there to read), must give figures of at least that half
# second.  A bench that reads the old log reports a few milliseconds in both.
#   startup_bench_stale_log.sh STARTUP_BENCH
set -u
bench=$1
dir=$(mktemp -d /tmp/dorvane-startup-stale-XXXXXX)
trap 'rm -rf "$dir"' EXIT
failed=0
check() { if ! eval "$1"; then echo "FAIL: $2" >&2; failed=1; fi; }

# game KIND: a game folder whose "dorvane" behaves as KIND, beside the log
# and the settings of an earlier run.
game() {
  mkdir -p "$dir/$1"
  cat >"$dir/$1/dordebug.txt" <<'LOG'

Starting Dorvane 2...
Setting up all the stuff...
  Loading sound effects...
Finished doing the initial setup and loading, going into the actual game...
Game over, saving settings...
LOG
  printf 'MouseSpeed 2\nSFXVolume 75\nMusicVolume 100\nfullscreen 1\n' >"$dir/$1/dorvane.ini"
  cp "$dir/$1.sh" "$dir/$1/dorvane"
  chmod +x "$dir/$1/dorvane"
}
# Ends after a while without a line of its own, as a game that cannot start
# and has not said so yet.
cat >"$dir/silent.sh" <<'GAME'
#!/usr/bin/env bash
sleep 0.5
GAME
# Starts its log afresh as the game does, then writes its lines.
cat >"$dir/slow.sh" <<'GAME'
#!/usr/bin/env bash
sleep 0.5
[ -e dorvane.ini ] && exit 3
: >dordebug.txt
echo "  Loading sound effects..." >>dordebug.txt
echo "Finished doing the initial setup and loading, going into the actual game..." >>dordebug.txt
exec sleep 600
GAME
game silent
game slow

"$bench" "$dir/silent" 2 >"$dir/silent.out" 2>&1
rc=$?
check '[ $rc != 0 ]' "the bench passed on a game that never reached its loop: $(cat "$dir/silent.out")"
check '! grep -q " ms" "$dir/silent.out"' "the bench gave a figure for a game that never reached its loop: $(cat "$dir/silent.out")"
check 'grep -q "no figure" "$dir/silent.out"' "the bench did not say why it gave no figure: $(cat "$dir/silent.out")"

"$bench" "$dir/slow" 2 >"$dir/slow.out" 2>&1
rc=$?
check '[ $rc = 0 ]' "the bench failed on a game that reached its loop: $(cat "$dir/slow.out")"
# The shortest of the runs, in milliseconds, of each row.
for row in '"Loading..." frame' 'the main loop'; do
  least=$(grep -F "exec to $row" "$dir/slow.out" | sed -n 's/.* min *\([0-9.]*\) ms.*/\1/p')
  check '[ -n "$least" ] && awk -v t="$least" "BEGIN { exit !(t >= 500) }"' \
    "exec to $row: shortest run ${least:-missing} ms, but the game waited 500 ms: $(cat "$dir/slow.out")"
done
check '[ -f "$dir/slow/dordebug.txt" ] && grep -q "Game over" "$dir/slow/dordebug.txt"' \
  "the bench changed the game folder it copies"

[ $failed = 0 ] && echo ok
exit $failed
