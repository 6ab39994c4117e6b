#!/usr/bin/env bash
# The end-to-end helpers' progress watch (tests/e2e/lib/progress.sh), on a
# script of the real helpers that passes one wait and then hangs inside the
# next, starting processes as it hangs: with a stall limit of a few seconds the watch ends it, saying after
# which step it stalled, and stops what it hung on; the script's own
# tidying still runs.  Needs the end-to-end tests' environment (E2E_LIB and
# the rest, from tests/CMakeLists.txt).
set -u
dir=$(mktemp -d /tmp/dorvane-e2e-stall-XXXXXX)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/hangs.sh" <<'SCRIPT'
source "$E2E_LIB"
trap 'stop_app; allow_writes; end_progress_watch; cd /; rm -rf "$WORK"; echo tidied >"$HANG_DIR/tidied"' EXIT
wait_until 30 true
# It hangs starting long sleeps one after another: whatever it started up
# to the moment it is stopped must be stopped with it.
hang() { while :; do sleep 3600 & echo $! >>"$HANG_DIR/sleepers"; sleep 0.01; done; }
# In a subshell, as a look whose answer is read: the sleep is a grandchild.
look() { [ "$(hang)" = yes ]; }
wait_until 60 look
echo "the hang ended by itself" >&2
SCRIPT
start=$SECONDS
# Bounded, so that a watch that never rings fails this test rather than hanging it.
HANG_DIR=$dir E2E_STALL_SECONDS=3 timeout -k 10 300 bash "$dir/hangs.sh" >"$dir/out" 2>&1
rc=$?
cat "$dir/out"
failed=0
check() { if ! eval "$1"; then echo "FAIL: $2" >&2; failed=1; fi; }
check '[ $rc -ne 0 ]' "the stalled script exited with status 0"
check 'grep -qxF "FAIL: no progress for 3 s after hangs.sh line 3: true" "$dir/out"' \
  "the watch did not name the last step passed (hangs.sh line 3)"
check '! grep -q "ended by itself" "$dir/out"' "the script went on past its hang"
check '[ -f "$dir/tidied" ]' "the script's EXIT trap did not run"
# What the stalled shell waited on is stopped too, within a generous while.
sleepers=$(cat "$dir/sleepers" 2>/dev/null)
running() { local p; for p in $sleepers; do kill -0 "$p" 2>/dev/null && return 0; done; return 1; }
for _ in $(seq 600); do
  running || break
  sleep 0.1
done
check '[ -n "$sleepers" ] && ! running' "a sleep the script started as it hung (in a subshell) was left running"
for p in $sleepers; do kill "$p" 2>/dev/null; done
echo "e2e_stall: the stalled script ended after $((SECONDS - start)) s"
exit $failed
