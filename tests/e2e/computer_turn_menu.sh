# A right click during the computer's turn opens its menu every time, in the
# middle of the computer's battles too, where the turn is busy tick after
# tick: a tap quicker than a tick and a press held over a few ticks, each
# made as a battle starts, open "Quit to Menu" / "Cancel", and "Cancel"
# closes it.  Both sides are the computer's, so the turn never waits for a
# hand; a game that ends before the tries are done is started again.  The
# harness logs "play: state S turn P" and "computer: battle 1" as the
# computer's battles start.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

launch() {
  rm -f dordebug.txt
  PLAY_HARNESS_COMPUTER=01 start "$BUILD_DIR/tests/play_harness"
  wid=$(window_id Dorvane)
  wait_until 60 log_has_part "play: state 1 turn" || fail "the computer's turn never began"
}
last_state() { grep '^play: state' dordebug.txt | tail -n1 | cut -d' ' -f3; }
in_menu() { [ "$(last_state)" = 20 ]; }
out_of_menu() { ! in_menu; }
count() { grep -c "^$1" dordebug.txt; }
more_than() { [ "$(count "$1")" -gt "$2" ]; }

launch
tries=0
for how in tap held tap held; do
  battles=$(count "computer: battle 1")
  if ! wait_until 120 more_than "computer: battle 1" "$battles"; then
    # The game was won, or stands on its winner screen: a fresh one.
    kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null
    launch
    battles=$(count "computer: battle 1")
    wait_until 120 more_than "computer: battle 1" "$battles" || fail "the computer never fought"
  fi
  menus=$(count "play: state 20 ")
  if [ "$how" = tap ]; then
    xdotool click --window "$wid" 3
  else
    xdotool mousedown --window "$wid" 3 sleep 0.15 mouseup --window "$wid" 3
  fi
  wait_until 30 more_than "play: state 20 " "$menus" || fail "a right click ($how) in the computer's battle opened no menu"
  # The menu put the pointer on its "Cancel".
  for k in 1 2 3 4 5; do
    press_here
    wait_until 10 out_of_menu && break
  done
  out_of_menu || fail "\"Cancel\" never closed the computer turn's menu"
  tries=$((tries + 1))
done
[ "$tries" = 4 ] || fail "$tries tries made"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
