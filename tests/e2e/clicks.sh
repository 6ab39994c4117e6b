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

# A button brightens in the frame after a tick that found the pointer over it.
# The load-game screen is the one shown when the button a row below (X, Y)
# is idle grey: a bright pixel of the intro or the menu is no button.
red() { pixel lit.png "$1" "$2" | cut -d, -f1; }
on_load_screen() { local r; r=$(red "$1" $(($2 + 35))); [ "$r" -gt 90 ] && [ "$r" -lt 135 ]; }
lit() { shot lit.png; on_load_screen "$1" "$2" && [ "$(red "$1" "$2")" -gt 150 ]; }
idle() { shot lit.png; on_load_screen "$1" "$2" && [ "$(red "$1" "$2")" -lt 135 ]; }
on_delete() { hover_until "${1:-30}" 415 90 lit 380 84; }
# The menu may not take the first press while it fades in: pressed again
# until the load-game screen shows.
open_load() { press 400 170; on_delete 10; }
wait_until 60 open_load || fail "the load-game screen never showed"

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
