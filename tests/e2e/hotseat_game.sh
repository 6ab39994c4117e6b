# A two-side hot-seat game on the duel map, played with the mouse through
# three turns: red's Mech starts a capture and red's Tank attacks blue's,
# both sides end their turns, the Mech completes the capture, and the game is
# saved through the general menu into slot 0.  Frames are taken with F12.
# The harness logs "play: state S turn P" whenever either changes.
source "$E2E_LIB"

last_play() { grep '^play: ' dordebug.txt 2>/dev/null | tail -n1; }
at_state() { [ "$(last_play)" = "play: state $1 turn $2" ]; }
wait_state() { wait_until 30 at_state "$1" "$2" || fail "never reached state $1 of side $2 (last: $(last_play))"; }

# When the game moves its pointer (a menu opening or closing, a turn start),
# the X pointer follows a moment later; a move made before that would be
# undone, so a test waits for the pointer to arrive first.
at_pointer() { [ "$(xdotool getmouselocation | cut -d' ' -f1,2)" = "x:$1 y:$2" ]; }
wait_pointer() { wait_until 30 at_pointer "$1" "$2" || fail "the pointer never went to ($1, $2)"; }
# Middle of tile (x, y): the view stays at (0, 0) on a map smaller than the screen.
tile() { press $(($1 * 32 + 16)) $(($2 * 32 + 16)); }

# Per cent of the tile (x, y) in strong red (red's roofs and flags).
red_share() {
  convert "$1" -crop 32x32+$(($2 * 32))+$(($3 * 32)) +repage -fx '(r>0.6&&g<0.35&&b<0.35)?1:0' \
    -format '%[fx:int(100*mean)]' info:
}
# Mean brightness of a box, 0-255.
mean() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:int(255*mean)]' info:; }

# The text box paints the screen itself while it waits for keys, so it is
# seen on the display rather than through F12: black inside its frame.
root_shot() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root -crop "640x480+$X+$Y" +repage "$1"
}
box_shown() { root_shot box.png 2>/dev/null && [ "$(pixel box.png 320 220)" = "0,0,0" ]; }

start "$BUILD_DIR/tests/play_harness"
wid=$(window_id Dorvane)
wait_for_loop
wait_until 30 log_has "play harness: match set up" || fail "the harness set no match up"
wait_state 0 0
wait_pointer 320 240
aim 600 450
shot start.png
# The map fills 12 x 10 tiles from the top left; the rest of the screen is black.
[ "$(mean start.png 0 0 384 320)" -gt 30 ] || fail "no map drawn"
[ "$(pixel start.png 500 400)" = "0,0,0" ] || fail "outside the map: $(pixel start.png 500 400)"

# Turn 1, red.  The Mech walks from (3, 2) to the neutral city at (3, 4) and
# starts the capture ("Capture" is the first entry of the menu at the right).
tile 3 2
wait_state 3 0
tile 3 4
wait_state 7 0
wait_pointer 569 15
shot actionmenu.png
[ "$(mean actionmenu.png 505 5 125 80)" -gt 60 ] || fail "no action menu"
press 570 16
wait_state 0 0
wait_pointer 112 144

# The Tank drives from (2, 3) to (6, 5), beside blue's Tank at (7, 5), and attacks it.
tile 2 3
wait_state 3 0
tile 6 5
wait_state 7 0
wait_pointer 569 15
press 570 16
wait_state 9 0
wait_pointer 208 176
# The target is the tile 7 pixels right of and below the pointer.
aim $((7 * 32 + 10)) $((5 * 32 + 10))
sleep 0.1
shot target.png
press $((7 * 32 + 10)) $((5 * 32 + 10))
wait_until 30 grep -qxF "play: state 2 turn 0" dordebug.txt || fail "no battle"
wait_state 0 0
aim 600 450
shot afterbattle.png

# End of turn through the general menu (right click, then "End Turn").
press 300 400 3
wait_state 6 0
wait_pointer 570 15
press 570 16
wait_state 0 1
wait_pointer 320 240

# Turn 2, blue: ends at once.
press 300 400 3
wait_state 6 1
wait_pointer 570 15
press 570 16
wait_state 0 0
wait_pointer 320 240

# Turn 3, red: the Mech completes the capture where it stands.
tile 3 4
wait_state 3 0
tile 3 4
wait_state 7 0
wait_pointer 569 15
press 570 16
wait_state 0 0
wait_pointer 112 144
# With the pointer at the left the side panel stands at the right, clear of red's city.
aim 10 300
shot captured.png
# The captured city at (3, 4) takes red's roofs: before, its tile (with the
# grey Mech on it) held no strong red; now a good part of it is red.
before=$(red_share afterbattle.png 3 4)
after=$(red_share captured.png 3 4)
[ "$before" -lt 3 ] || fail "the neutral city was already red ($before%)"
[ "$after" -ge 8 ] || fail "the captured city is not red ($after%)"

# Save through the general menu.  "Save Game" is the third entry, or the
# fourth when the meter is full and "Power" is offered: the panel is then
# 30 pixels taller and reaches below y 160.
press 300 400 3
wait_state 6 0
wait_pointer 570 15
shot generalmenu.png
if [ "$(pixel generalmenu.png 570 170)" = "0,0,0" ]; then save_y=76; else save_y=106; fi
press 570 $save_y
wait_state 5 0
wait_pointer 320 245
press 320 120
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
