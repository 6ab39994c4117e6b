# The road a player takes into a skirmish, in the real program: the intro's
# logo fade, the main menu, "Skirmish", the duel map highlighted with its
# preview, "Next" into the player set-up, "OK" into the match settings, "OK"
# into play; then Left Ctrl+B ends the program.  Frames are read from the
# window (kept in $KEEP_SHOTS when it is set).
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

# The duel map alone, without a profile, so that the list has one row.
rm -f maps/*.map maps/*.ai ai_error.txt saves/gamedebug.sav
cp "$SOURCE_DIR/tests/fixtures/maps/duel.map" maps/

log_count() { grep -cxF -- "$1" dordebug.txt 2>/dev/null || true; }

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20

# The intro: the logo on black, fading in; a frame of it at some opacity.
# It lasts a second and a half, and a machine busy enough may show the main
# menu (whose picture covers the bottom of the screen) before a frame of it
# is read: then its look is not judged.
logo_or_menu() { shot intro.png && { [ "$(mean intro.png 0 100 640 100)" -gt 0 ] || [ "$(pixel intro.png 320 470)" != "0,0,0" ]; }; }
wait_until 30 logo_or_menu || fail "neither the intro's logo nor the main menu ever showed"
if [ "$(pixel intro.png 320 470)" = "0,0,0" ]; then
  [ "$(pixel intro.png 5 470)" = "0,0,0" ] && [ "$(mean intro.png 0 300 640 180)" = 0 ] ||
    fail "the intro is not on black: $(pixel intro.png 5 470), below the logo $(mean intro.png 0 300 640 180)"
else
  echo "the main menu was up before a frame of the intro could be read: the intro's look is not judged"
fi

# The main menu follows the intro by itself.  "Skirmish" leads to the map
# selection, which logs its reading of the folder; the menu may still be
# fading in at the first try, so the click is repeated until that line shows.
wait_until 30 menu_up || fail "the main menu never showed"
press_until 60 380 135 log_has "Loading the list of maps..." || fail "Skirmish never led to the map selection"
aim 600 20

# Row 0 is the duel map; its preview reads the file once.  The line is
# logged in the tick that reads the map, before that tick's frame shows.
press 220 61
wait_until 30 log_has "  ...done.  Calling minimap.create()..." || fail "the duel map's preview was never read"
aim 600 20
# The preview: 12 x 10 tiles at 4 pixels from (400, 178), inside a black
# panel with the map's name and player count.
preview_shown() {
  shot mapselect.png && [ "$(mean mapselect.png 402 180 44 36)" -gt 20 ] &&
    [ "$(pixel mapselect.png 395 370)" = "0,0,0" ] && [ "$(white_share mapselect.png 400 150 120 24)" -ge 10 ]
}
wait_until 30 preview_shown ||
  fail "no preview in a black panel: preview $(mean mapselect.png 402 180 44 36), panel $(pixel mapselect.png 395 370), white in the title $(white_share mapselect.png 400 150 120 24)/1000"
reads=$(log_count "Recreating minimap...")
[ "$reads" = 1 ] || fail "the preview was read $reads times"

# "Next" loads the map; its profile is missing, which ai_error.txt records.
# Each press below is repeated until its effect shows.
press_until 60 580 465 test -s ai_error.txt || fail "Next loaded no map (no profile looked for)"
aim 300 470
# The player set-up shows side 1's portraits where the map list was.
players_up() { shot players.png && drawn players.png && differs_in players.png mapselect.png 180 10 80 170; }
wait_until 30 players_up || fail "the player set-up never showed"

# "OK" to the match settings, "OK" again starts play, which writes its
# per-turn debug save at the first turn start.
# The match settings have no portraits where the set-up shows side 1's.
portraits_gone() { aim 300 470; shot settings.png && drawn settings.png && differs_in players.png settings.png 180 10 80 170; }
press_until 60 590 465 portraits_gone || fail "the match settings never showed"
press_until 60 590 465 test -s saves/gamedebug.sav || fail "play never started"
aim 600 450
# The duel map fills 12 x 10 tiles from the top left.
map_drawn() { shot play.png && [ "$(mean play.png 0 0 384 320)" -gt 30 ]; }
wait_until 30 map_drawn || fail "no map drawn in play"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
