# A signal to end the game where it is not in its main loop: during
# start-up, SIGTERM ends the game once start-up is done, through the normal
# shut-down with status 0; in the modal text box, which waits for keys in a
# loop of its own, SIGTERM, SIGINT and SIGHUP give up the wait as Esc would,
# and the game ends the same way; on the screen a failed start-up leaves,
# SIGTERM ends the wait for a key and the game with status 1, as a key does.
source "$E2E_LIB"
source "$(dirname "${BASH_SOURCE[0]}")/lib/signals.sh"

# Start-up: at its first line, as the screen opens and as the art loads.
for line in "Starting Dorvane 2..." "  Setup::SetupScreen()..." "  Loading bitmaps from data/dorvane.dat..."; do
  rm -f dordebug.txt dorvane.ini
  start ./dorvane
  wait_until 60 log_has "$line" || fail "start-up never logged '$line'"
  signal_game TERM
  ended_cleanly "SIGTERM at '$line'"
done

# The harness's box at (220, 200), 200 x 40 is open once it is painted:
# black inside, over the harness's dark blue frame.
box_shown() {
  shot open.png 2>/dev/null && [ "$(pixel open.png 400 230)" = "0,0,0" ] && [ "$(pixel open.png 100 400)" = "0,0,96" ]
}
round=0
for sig in TERM TERM INT HUP; do
  round=$((round + 1))
  rm -f dordebug.txt dorvane.ini textbox_result.txt
  start "$BUILD_DIR/tests/textbox_harness" 15 0 "abc" "Name:"
  wid=$(window_id Dorvane)
  wait_until 30 log_has "textbox harness: opening the box" || fail "the harness never opened the box"
  wait_until 30 box_shown || fail "the box never appeared"
  signal_game $sig $([ $((round % 2)) = 0 ] && echo again)
  ended_cleanly "SIG$sig in the text box"
  [ "$(cat textbox_result.txt 2>/dev/null)" = "_CANCEL_" ] || fail "SIG$sig: the box returned '$(cat textbox_result.txt)'"
done

# The failure screen waits an hour for a key in the start-up harness.  Its
# red heading stands at the top.
failure_shown() {
  timeout 20 import -window "$wid" failure.png 2>/dev/null &&
    [ "$(convert failure.png -crop 600x30+20+10 +repage -fuzz 10% -fill black +opaque 'rgb(255,96,96)' \
      -format '%[fx:maxima.r>0.5?1:0]' info:)" = 1 ]
}
mv data/dorvane.dat dorvane.dat.good
rm -f dordebug.txt
start "$BUILD_DIR/tests/startup_harness"
wid=$(window_id Dorvane)
wait_until 60 failure_shown || fail "the failure screen never showed"
signal_game TERM
wait_exit 60
[ "$RC" = 1 ] || fail "SIGTERM on the failure screen: exit status $RC, expected 1"
[ "$(tail -n1 dordebug.txt)" = "Unable to load data/dorvane.dat" ] || fail "the log ends: $(tail -n1 dordebug.txt)"
mv dorvane.dat.good data/dorvane.dat
echo "ok"
