# A save made by the game's own writer, loaded through the main menu's
# "Load Game" and slot 0: play starts with the saved side to move, its
# saved cash and no second income, and shows the map.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

"$BUILD_DIR/tests/save_maker" >maker.out 2>&1 || fail "the save maker failed: $(cat maker.out)"
[ -s saves/game0.sav ] || fail "no saves/game0.sav was made"
rm -f saves/gamedebug.sav dordebug.txt

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop

loaded() { log_has "Loaded game saves/game0.sav"; }

# The intro hands over to the main menu after a moment; until then the
# clicks land nowhere, so the two clicks are repeated until the load shows.
for _ in $(seq 1 30); do
  press 400 170   # "Load Game"
  sleep 0.2
  press 280 90    # slot 0, "Duel"
  wait_until 1 loaded && break
done
loaded || fail "the save in slot 0 was never loaded"

# The turn start after a load writes the debug save: play is running.
wait_until 30 test -s saves/gamedebug.sav || fail "play never reached its turn start"
sleep 0.2
grep -qxF "cash 5432" saves/gamedebug.sav || fail "side 0's cash changed on the loaded turn: $(grep cash saves/gamedebug.sav)"
grep -qxF "pturn 0" saves/gamedebug.sav || fail "the side to move changed: $(grep pturn saves/gamedebug.sav)"
grep -qxF "3000" saves/gamedebug.sav || fail "the saved funds per building were not restored"

aim 600 460
sleep 1
rm -f screenshot.png
xdotool keydown --window "$wid" F12
wait_until 30 test -s screenshot.png || fail "F12 wrote no screenshot.png"
xdotool keyup --window "$wid" F12
wait_until 30 whole_png || fail "screenshot.png is not a picture"
if [ -n "$SHOTS" ]; then mkdir -p "$SHOTS" && cp screenshot.png "$SHOTS/load_game.png"; fi

# The 12 x 10 map fills the top-left 384 x 320 pixels: no longer the
# load-game screen's or an empty black frame.
map_mean=$(convert screenshot.png -crop 384x320+0+0 +repage -colorspace gray -format '%[fx:int(255*mean)]' info:)
[ "$map_mean" -gt 20 ] || fail "the map area is dark (mean $map_mean): play does not show the map"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
