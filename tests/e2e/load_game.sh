# A save made by the game's own writer, loaded through the main menu's
# "Load Game" and slot 0: play starts with the saved side to move, its
# saved cash and no second income, and shows the map.  Then a save onto a
# folder that refuses it is reported and the old slot loads again.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

"$BUILD_DIR/tests/save_maker" >maker.out 2>&1 || fail "the save maker failed: $(cat maker.out)"
[ -s saves/game0.sav ] || fail "no saves/game0.sav was made"
rm -f saves/gamedebug.sav dordebug.txt

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop

# Loads slot 0 from the main menu: the load-game screen, then a click on the
# slot once it lights under the pointer.  Each load logs a line.
loads() { grep -c -xF "Loaded game saves/game0.sav" dordebug.txt 2>/dev/null; }
load_slot_0() {
  local before=$(loads)
  loaded() { [ "$(loads)" -gt "$before" ]; }
  open_load_screen
  hover_until 30 280 90 lit 215 84 || fail "slot 0 never lit under the pointer"
  press 280 90
  wait_until 30 loaded
}
load_slot_0 || fail "the save in slot 0 was never loaded"

# The turn start after a load writes the debug save, all at once: play is running.
wait_until 30 test -s saves/gamedebug.sav || fail "play never reached its turn start"
grep -qxF "cash 5432" saves/gamedebug.sav || fail "side 0's cash changed on the loaded turn: $(grep cash saves/gamedebug.sav)"
grep -qxF "pturn 0" saves/gamedebug.sav || fail "the side to move changed: $(grep pturn saves/gamedebug.sav)"
grep -qxF "3000" saves/gamedebug.sav || fail "the saved funds per building were not restored"

# The 12 x 10 map fills the top-left 384 x 320 pixels: no longer the
# load-game screen's or an empty black frame.  Then F12 saves that frame.
map_mean() { convert "$1" -crop 384x320+0+0 +repage -colorspace gray -format '%[fx:int(255*mean)]' info:; }
map_shown() { shot play.png && [ "$(map_mean play.png)" -gt 20 ]; }
aim 600 460
wait_until 30 map_shown || fail "the map area is dark (mean $(map_mean play.png)): play does not show the map"
rm -f screenshot.png
xdotool keydown --window "$wid" F12
wait_until 30 test -s screenshot.png || fail "F12 wrote no screenshot.png"
xdotool keyup --window "$wid" F12
wait_until 30 whole_png || fail "screenshot.png is not a picture"
if [ -n "$SHOTS" ]; then mkdir -p "$SHOTS" && cp screenshot.png "$SHOTS/load_game.png"; fi
[ "$(map_mean screenshot.png)" -gt 20 ] || fail "F12 saved a dark map area (mean $(map_mean screenshot.png))"

# Saving onto a folder that refuses the write: the dialog says "Unable to
# save", the slot keeps the old save whole, and that old save loads again.
cp saves/game0.sav old.sav
cp saves/game0.sav.characters old.characters
if ! refuse_writes saves; then
  echo "no folder can be made to refuse writes here; the refused save is not tried"
else
  # The general menu opens on a right click; the pointer was placed at the
  # turn start and on leaving the save dialog, so it is settled first.
  menu_open() { shot menu.png; [ "$(pixel menu.png 600 40)" != "0,0,0" ]; }
  general_menu() { press_settled 300 400 3; wait_until 10 menu_open; }
  wait_until 30 general_menu || fail "the general menu never opened"
  press_settled 570 76  # "Save Game" (the loaded side's meter is empty: no "Power")
  dialog_open() { shot dialog.png; [ "$(pixel dialog.png 245 350)" != "0,0,0" ] && [ "$(pixel dialog.png 200 350)" = "0,0,0" ]; }
  wait_until 30 dialog_open || fail "the save dialog never opened"
  press_settled 320 120  # slot 0
  box_shown() { screen_shot box.png 2>/dev/null && [ "$(pixel box.png 320 225)" = "0,0,0" ]; }
  wait_until 30 box_shown || fail "the save dialog asked for no name"
  xdotool key --window "$wid" --delay 80 ctrl+a BackSpace BackSpace BackSpace BackSpace
  xdotool type --window "$wid" --delay 80 "Second"
  xdotool key --window "$wid" --delay 80 Return
  wait_until 30 log_has_part "Unable to save saves/game0.sav" || fail "the refused save was not reported in the log"
  # The dialog stays open and says so: black writing on the grey panel
  # where nothing was written before.
  ink() { convert "$1" -crop 120x16+260+334 +repage -fill white +opaque black -fill black -opaque black \
            -format '%[fx:int(1000*(1-mean))]' info:; }
  said_so() { shot refused.png; [ "$(ink refused.png)" -gt 20 ]; }
  wait_until 30 said_so || fail "the dialog did not say the game was not saved (ink $(ink refused.png))"
  [ "$(ink dialog.png)" -lt 5 ] || fail "the dialog had writing there before the save"
  if [ -n "$SHOTS" ]; then cp refused.png "$SHOTS/load_game_refused.png"; fi
  cmp -s saves/game0.sav old.sav || fail "the refused save changed saves/game0.sav"
  cmp -s saves/game0.sav.characters old.characters || fail "the refused save changed the officers file"
  press_settled 320 370  # "Cancel"
  allow_writes
  # Back to the main menu and the old save again.
  wait_until 30 general_menu || fail "the general menu never opened again"
  press_settled 570 46   # "Quit to Menu"
  # It asks first, in a grey box over the map; its "Quit" ends the game.
  quit_asked() { shot quit.png; [ "$(pixel quit.png 180 240)" = "128,128,128" ]; }
  wait_until 30 quit_asked || fail "\"Quit to Menu\" did not ask first"
  press_settled 255 262  # the box's "Quit"
  rm -f saves/gamedebug.sav
  load_slot_0 || fail "the old save in slot 0 was not loaded again"
  wait_until 30 test -s saves/gamedebug.sav || fail "play never reached its turn start after the second load"
  grep -qxF "cash 5432" saves/gamedebug.sav || fail "the old save's cash is not the one loaded: $(grep cash saves/gamedebug.sav)"
fi

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
