#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Mesa's software GL), so
# tests can run side by side without sharing a display.
set -u
tmp=$(mktemp -d)

# Xvfb picks a free display number itself, but two servers starting at the
# same moment can pick the same one, and the later then exits ("server
# already running").  Such a start is tried again; a server that is merely
# slow (a busy machine) is waited for as long as it stays alive.
start_xvfb() {
  : >"$tmp/display"
  exec 3>"$tmp/display"
  # No auto-repeat (-r): a key whose release comes late on a busy machine
  # must not type itself again.
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset -r >"$tmp/xvfb.log" 2>&1 &
  xpid=$!
  exec 3>&-
  local waited=0
  until [ -s "$tmp/display" ]; do
    kill -0 $xpid 2>/dev/null || return 1
    [ $waited -ge 1200 ] && return 1  # a minute without a display number
    sleep 0.05
    waited=$((waited + 1))
  done
}

started=0
for attempt in 1 2 3 4 5; do
  if start_xvfb; then
    started=1
    break
  fi
  kill $xpid 2>/dev/null
  wait $xpid 2>/dev/null
  sleep "0.$((RANDOM % 9 + 1))"
done
if [ $started -ne 1 ]; then
  echo "run-in-xvfb: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2
  rm -rf "$tmp"; exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
unset XAUTHORITY
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
rc=$?
kill $xpid 2>/dev/null
wait $xpid 2>/dev/null
rm -rf "$tmp"
exit $rc
