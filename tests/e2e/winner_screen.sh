# The winner screen in a real window after a three-side game that red won:
# the shutters close, the three boxes rise, blue and green are struck out, red
# is named on white with "The Winner!", and Enter leads to the main menu.
# Frames are read from the X server (kept in $KEEP_SHOTS when it is set).
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy


start "$BUILD_DIR/tests/winner_harness"
wid=$(window_id Dorvane)
wait_for_loop
wait_until 30 log_has "winner harness: game over set up" || fail "the harness set no game up"
xdotool mousemove --window "$wid" 630 470

# The grey shutters come in over both edges: the harness holds the screen
# halfway through them until the test lets it go on.
wait_until 60 log_has "winner harness: shutters held" || fail "the winner screen never reached its shutters"
shutters_in() {
  shot shutters.png && [ "$(pixel shutters.png 2 240)" = "64,64,64" ] && [ "$(pixel shutters.png 637 240)" = "64,64,64" ]
}
wait_until 30 shutters_in ||
  fail "no shutters: left $(pixel shutters.png 2 240), right $(pixel shutters.png 637 240)"
touch winner_go

# The end frame: red's box is covered in white with its portrait on it, and
# the losers' boxes show round their struck pictures.
ended() { shot end.png && [ "$(pixel end.png 130 100)" = "255,255,255" ]; }
wait_until 60 ended || fail "the winner was never framed in white"
[ "$(pixel end.png 131 182)" = "255,255,255" ] || fail "red's box is not on white: $(pixel end.png 131 182)"
[ "$(pixel end.png 170 140)" != "255,255,255" ] || fail "no portrait on red's box"
[ "$(pixel end.png 230 100)" != "255,255,255" ] || fail "blue, who lost, is framed as a winner"
[ "$(pixel end.png 231 182)" = "0,0,255" ] || fail "blue's box: $(pixel end.png 231 182)"
[ "$(pixel end.png 331 182)" = "0,255,0" ] || fail "green's box: $(pixel end.png 331 182)"
[ "$(pixel end.png 431 182)" = "0,0,0" ] || fail "yellow took no part but has a box: $(pixel end.png 431 182)"
# White ink of "The Winner!" round (320, 250) and of "Press Enter" round (320, 400).
ink() { convert end.png -crop "$3x$4+$1+$2" +repage -fx '(r>0.9&&g>0.9&&b>0.9)?1:0' -format '%[fx:mean>0?1:0]' info:; }
[ "$(ink 250 245 140 30)" = 1 ] || fail "no title below the boxes"
[ "$(ink 270 395 100 20)" = 1 ] || fail "no \"Press Enter\""

# Enter ends it; the front end shows its main menu.
xdotool keydown --window "$wid" Return
menu_up() { shot menu.png && [ "$(pixel menu.png 130 100)" != "255,255,255" ] && [ "$(pixel menu.png 320 470)" != "0,0,0" ]; }
wait_until 30 menu_up || fail "Enter did not lead to the main menu"
xdotool keyup --window "$wid" Return

xdotool keydown --window "$wid" Control_L b
wait_until 30 app_stopped
xdotool keyup Control_L b 2>/dev/null || true
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
