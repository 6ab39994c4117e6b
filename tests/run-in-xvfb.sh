#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Mesa's software GL), so
# tests can run side by side without sharing a display.
set -u
tmp=$(mktemp -d)
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 1 200); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "run-in-xvfb: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2
  kill $xpid 2>/dev/null; rm -rf "$tmp"; exit 1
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
