# The road a player takes into a skirmish, in the real program: the intro's
# logo fade, the main menu, "Skirmish", the duel map highlighted with its
# preview, "Next" into the player set-up, "OK" into the match settings, "OK"
# into play; then Left Ctrl+B ends the program.  Frames are taken with F12
# (kept in $KEEP_SHOTS when it is set).
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

# The duel map alone, without a profile, so that the list has one row.
rm -f maps/*.map maps/*.ai ai_error.txt saves/gamedebug.sav
cp "$SOURCE_DIR/tests/fixtures/maps/duel.map" maps/

# Mean brightness of a box, 0-255.
mean() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:int(255*mean)]' info:; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
# Per cent of a box that is pure white.
white_share() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx '(r>0.98&&g>0.98&&b>0.98)?1:0' -format '%[fx:int(100*mean)]' info:
}
log_count() { grep -cxF -- "$1" dordebug.txt 2>/dev/null || true; }

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20

# The intro: the logo on black, fading in; a frame of it at some opacity.
shot intro.png
[ "$(pixel intro.png 5 470)" = "0,0,0" ] || fail "the intro is not on black: $(pixel intro.png 5 470)"

# The main menu follows the intro by itself.  "Skirmish" leads to the map
# selection, which logs its reading of the folder; the intro may still be
# running at the first tries, so the click is repeated until that line shows.
skirmish() { log_has "Loading the list of maps..." || { press 380 135; log_has "Loading the list of maps..."; }; }
# The menu's picture covers the black the intro leaves at the bottom.
menu_up() { shot menu.png && [ "$(pixel menu.png 320 470)" != "0,0,0" ]; }
wait_until 30 menu_up || fail "the main menu never showed"
wait_until 30 skirmish || fail "Skirmish never led to the map selection"
aim 600 20

# Row 0 is the duel map; its preview reads the file once.
press 220 61
wait_until 30 log_has "  ...done.  Calling minimap.create()..." || fail "the duel map's preview was never read"
aim 600 20
shot mapselect.png
# The preview: 12 x 10 tiles at 4 pixels from (400, 178), inside a black panel.
[ "$(mean mapselect.png 402 180 44 36)" -gt 20 ] || fail "no preview drawn at (400, 178)"
[ "$(pixel mapselect.png 395 370)" = "0,0,0" ] || fail "the preview panel is not black: $(pixel mapselect.png 395 370)"
[ "$(white_share mapselect.png 400 150 120 24)" -gt 0 ] || fail "no map name or player count in the panel"
reads=$(log_count "Recreating minimap...")
[ "$reads" = 1 ] || fail "the preview was read $reads times"

# "Next" loads the map; its profile is missing, which ai_error.txt records.
# Each press below is repeated until its effect shows, as one may be missed
# while a screenshot holds the loop up.
next_loads() { press 580 465; sleep 0.3; test -s ai_error.txt; }
wait_until 30 next_loads || fail "Next loaded no map (no profile looked for)"
aim 300 470
shot players.png
differs players.png mapselect.png || fail "the player set-up never showed"

# "OK" to the match settings, "OK" again starts play, which writes its
# per-turn debug save at the first turn start.
# The match settings have no portraits where the set-up shows side 1's.
portraits_gone() {
  shot settings.png && convert players.png -crop 80x170+180+10 +repage a.png &&
    convert settings.png -crop 80x170+180+10 +repage b.png && differs a.png b.png
}
ok_to_settings() { press 590 465; aim 300 470; portraits_gone; }
wait_until 30 ok_to_settings || fail "the match settings never showed"
play_starts() { press 590 465; sleep 0.3; test -s saves/gamedebug.sav; }
wait_until 30 play_starts || fail "play never started"
aim 600 450
shot play.png
# The duel map fills 12 x 10 tiles from the top left.
[ "$(mean play.png 0 0 384 320)" -gt 30 ] || fail "no map drawn in play"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
