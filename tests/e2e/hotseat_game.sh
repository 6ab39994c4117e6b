# A two-side hot-seat game on the duel map, played with the mouse through
# three turns: red's Mech starts a capture and red's Tank attacks blue's,
# both sides end their turns, the Mech completes the capture, and the game is
# saved through the general menu into slot 0.  Frames are taken with F12.
# The harness logs "play: state S turn P" whenever either changes.
source "$E2E_LIB"

last_play() { grep '^play: ' dordebug.txt 2>/dev/null | tail -n1; }
at_state() { [ "$(last_play)" = "play: state $1 turn $2" ]; }
wait_state() { wait_until 30 at_state "$1" "$2" || fail "never reached state $1 of side $2 (last: $(last_play))"; }

# The game places its pointer at a turn start, when a menu opens or closes
# and when a unit has moved, and menus hold it inside them: every press
# here comes once the pointer has settled where it is meant to go.
# Middle of tile (x, y): the view stays at (0, 0) on a map smaller than the screen.
tile() { press_settled $(($1 * 32 + 16)) $(($2 * 32 + 16)); }
# A press on the first entry of a menu the last click opened, where the game
# put the pointer, is the second press of a double-click for half a second
# after that click: a player's deliberate press comes once the game has run
# well past it (its arrow turning over six pictures, 30 ticks).
press_entry() {
  settle_pointer "$1" "$2" || fail "the game's pointer never came to ($1, $2)"
  ticks_seen 6 || fail "the game's arrow stood still"
  press_here
}

# Per cent of the tile (x, y) in strong red (red's roofs and flags).
red_share() {
  convert "$1" -crop 32x32+$(($2 * 32))+$(($3 * 32)) +repage -fx '(r>0.6&&g<0.35&&b<0.35)?1:0' \
    -format '%[fx:int(100*mean)]' info:
}

# The text box paints the screen itself while it waits for keys, so it is
# seen on the display rather than in the window: black inside its frame.
box_shown() { screen_shot box.png 2>/dev/null && [ "$(pixel box.png 320 220)" = "0,0,0" ]; }

start "$BUILD_DIR/tests/play_harness"
wid=$(window_id Dorvane)
wait_for_loop
wait_until 30 log_has "play harness: match set up" || fail "the harness set no match up"
wait_state 0 0
# The map fills 12 x 10 tiles from the top left; the rest of the screen is black.
map_drawn() { shot start.png && [ "$(mean start.png 0 0 384 320)" -gt 30 ] && [ "$(pixel start.png 500 400)" = "0,0,0" ]; }
settle_pointer 600 450 || fail "the pointer never came to (600, 450)"
wait_until 30 map_drawn || fail "no map drawn ($(mean start.png 0 0 384 320)) or something outside it: $(pixel start.png 500 400)"

# Turn 1, red.  The Mech walks from (3, 2) to the neutral city at (3, 4) and
# starts the capture ("Capture" is the first entry of the menu at the right).
tile 3 2
wait_state 3 0
tile 3 4
wait_state 7 0
menu_drawn() { shot actionmenu.png && [ "$(mean actionmenu.png 505 5 125 80)" -gt 60 ]; }
wait_until 30 menu_drawn || fail "no action menu"
press_entry 570 16
wait_state 0 0

# The Tank drives from (2, 3) to (6, 5), beside blue's Tank at (7, 5), and attacks it.
tile 2 3
wait_state 3 0
tile 6 5
wait_state 7 0
press_entry 570 16
wait_state 9 0
# The target is the tile 7 pixels right of and below the pointer, drawn as
# the attack cursor.
settle_pointer $((7 * 32 + 10)) $((5 * 32 + 10)) || fail "the attack cursor never came onto blue's Tank"
[ "$APIC" = 4 ] || fail "the pointer over the target is not the attack cursor (picture $APIC)"
shot target.png
press_here
wait_until 30 grep -qxF "play: state 2 turn 0" dordebug.txt || fail "no battle"
wait_state 0 0
# A frame from after the battle: the pointer is seen where it was moved since.
settle_pointer 600 450 || fail "the pointer never came to (600, 450) after the battle"
shot afterbattle.png

# End of turn through the general menu (right click, then "End Turn").
press_settled 300 400 3
wait_state 6 0
press_settled 570 16
wait_state 0 1

# Turn 2, blue: ends at once.
press_settled 300 400 3
wait_state 6 1
press_settled 570 16
wait_state 0 0

# Turn 3, red: the Mech completes the capture where it stands.
tile 3 4
wait_state 3 0
tile 3 4
wait_state 7 0
press_entry 570 16
wait_state 0 0
# With the pointer at the left the side panel stands at the right, clear of red's city.
settle_pointer 10 300 || fail "the pointer never came to (10, 300)"
# The captured city at (3, 4) takes red's roofs: before, its tile (with the
# grey Mech on it) held no strong red; now a good part of it is red.
before=$(red_share afterbattle.png 3 4)
[ "$before" -lt 3 ] || fail "the neutral city was already red ($before%)"
red_city() { shot captured.png && [ "$(red_share captured.png 3 4)" -ge 8 ]; }
wait_until 30 red_city || fail "the captured city is not red ($(red_share captured.png 3 4)%)"

# Save through the general menu.  "Save Game" is the third entry, or the
# fourth when the meter is full and "Power" is offered: the panel is then
# 30 pixels taller and reaches below y 160.
press_settled 300 400 3
wait_state 6 0
general_drawn() { shot generalmenu.png && [ "$(mean generalmenu.png 505 5 125 80)" -gt 60 ]; }
wait_until 30 general_drawn || fail "no general menu"
if [ "$(pixel generalmenu.png 570 170)" = "0,0,0" ]; then save_y=76; else save_y=106; fi
press_settled 570 $save_y
wait_state 5 0
press_settled 320 120
wait_until 30 box_shown || fail "the save dialog asked for no name"
cp box.png namebox.png
[ -n "$SHOTS" ] && cp namebox.png "$SHOTS/"
xdotool type --window "$wid" --delay 80 "duel"
xdotool key --window "$wid" --delay 80 Return
wait_until 30 test -s saves/game0.sav || fail "no save written"
wait_state 0 0
[ "$(head -n1 saves/game0.sav)" = "duel" ] || fail "the save's caption is $(head -n1 saves/game0.sav)"

quit_with_ctrl_b "$wid"
wait_exit 30
[ "$RC" = 0 ] || fail "exit status $RC"
echo "ok"
