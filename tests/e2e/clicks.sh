# Clicks as the real mouse driver gives them.  On the load-game screen a
# press on slot 0's "Delete", dragged off and let go there, is no click, and
# passing back over the button fires nothing either: the save stays.  Then
# a click quicker than any tick (xdotool's own, press and release at once)
# on the slot still loads it.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

"$BUILD_DIR/tests/save_maker" >maker.out 2>&1 || fail "the save maker failed: $(cat maker.out)"
[ -s saves/game0.sav ] || fail "no saves/game0.sav was made"
rm -f dordebug.txt

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop

on_delete() { hover_until 30 415 90 lit 380 84; }
open_load_screen
on_delete || fail "slot 0's Delete never lit under the pointer"

# The pauses hold the press across ticks over the button and keep the
# release apart from the way back; what is checked after them is polled.
xdotool mousedown --window "$wid" 1
sleep 0.3
aim 600 300
wait_until 30 idle 380 84 || fail "the pointer never left the button"
xdotool mouseup --window "$wid" 1
sleep 0.3
# Back over it with the button up, for a good many ticks.
for _ in 1 2 3; do on_delete || fail "the pointer never came back over Delete"; done
[ -s saves/game0.sav ] || fail "a press let go off Delete deleted the save when the pointer came back over it"

# The quick click on slot 0, once the slot is seen under the pointer.
hover_until 30 280 90 lit 215 84 || fail "slot 0 never lit under the pointer"
xdotool click --window "$wid" 1
wait_until 30 log_has "Loaded game saves/game0.sav" || fail "a click quicker than a tick was not seen"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
