#!/usr/bin/env bash
# A benchmark told to work on a folder (to measure that disk) works in a
# folder of its own made inside it: what the folder held before, an earlier
# run's save among it, is left as it was, and nothing of the bench's stays.
#   bench_given_folder.sh SAVE_BENCH
set -u
bench=$1
dir=$(mktemp -d /tmp/dorvane-bench-folder-XXXXXX)
trap 'rm -rf "$dir"' EXIT
failed=0
check() { if ! eval "$1"; then echo "FAIL: $2" >&2; failed=1; fi; }

mkdir -p "$dir/given/saves"
echo "the player's notes" >"$dir/given/notes.txt"
echo "an earlier run's save" >"$dir/given/saves/game0.sav"
"$bench" 2 "$dir/given" >"$dir/out" 2>&1
rc=$?
check '[ $rc = 0 ]' "the bench failed: $(cat "$dir/out")"
check 'grep -q "median" "$dir/out"' "no figure: $(cat "$dir/out")"
check '[ "$(cat "$dir/given/notes.txt" 2>/dev/null)" = "the player'"'"'s notes" ]' "a file of the folder given is gone"
check '[ "$(cat "$dir/given/saves/game0.sav" 2>/dev/null)" = "an earlier run'"'"'s save" ]' \
  "an earlier save in the folder given was written over or removed"
check '[ "$(ls -A "$dir/given")" = "$(printf "notes.txt\nsaves")" ]' \
  "the bench left files in the folder given: $(ls -A "$dir/given")"

[ $failed = 0 ] && echo ok
exit $failed
