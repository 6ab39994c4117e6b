# The main menu's "Load Game" link lies under the load-game screen's third
# "Delete": a double-click on the link opens the screen, and its second
# click does nothing there.  A click of its own on "Delete" then asks; the
# save in the third slot stays byte for byte, Esc keeps it, and it loads.
# Frames are kept in $KEEP_SHOTS when it is set.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

"$BUILD_DIR/tests/save_maker" >maker.out 2>&1 || fail "the save maker failed: $(cat maker.out)"
for f in saves/game0.sav*; do mv "$f" "saves/game2${f#saves/game0}"; done
[ -s saves/game2.sav ] && [ -s saves/game2.sav.characters ] || fail "no save in the third slot"
mkdir kept && cp saves/game2.sav* kept/
same_files() {
  local f
  for f in kept/*; do cmp -s "$f" "saves/${f#kept/}" || return 1; done
}

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20
wait_until 60 menu_up || fail "the main menu never showed"

# The double-click at one spot of the link that the third "Delete" (375 to
# 455, 152 to 168) covers.
settle_pointer 400 162 || fail "the pointer never came to \"Load Game\""
xdotool click --window "$wid" --repeat 2 --delay 250 1

wait_until 30 load_screen_up || fail "the double-click did not open the load-game screen"
# The box's grey panel covers (180, 240), left of the slot buttons, where
# the screen shows the map picture behind it.
box_up() { shot asked.png && [ "$(pixel asked.png 180 240)" = "128,128,128" ]; }
# The second click lands on nothing: for well over the half second a
# double-click lasts (the game's own ticks, told by its arrow), no box asks
# and the save stays.
nothing_asked() { ! box_up && same_files; }
ticks_seen 8 nothing_asked || { box_up && fail "the second click of the double-click asked about the save"; \
  same_files || fail "the double-click changed or deleted the save in the third slot"; fail "the game's arrow stood still"; }
if [ -n "$SHOTS" ]; then cp asked.png "$SHOTS/delete_asks_after_double_click.png"; fi
# A click of its own on the same spot asks.
press 400 162
wait_until 30 box_up || { same_files || fail "a click on the third \"Delete\" deleted the save"; fail "no box asked about the save"; }
same_files || fail "the click that asked changed or deleted the save in the third slot"

# Esc keeps it: the box goes and the files stay.
xdotool key --window "$wid" Escape
box_gone() { load_screen_up && [ "$(pixel lit.png 180 240)" != "128,128,128" ]; }
wait_until 30 box_gone || fail "Esc did not close the box"
same_files || fail "Esc deleted the save"

# And the save loads from its slot.
hover_until 30 280 160 lit 215 154 || fail "slot 3 never lit under the pointer"
press 280 160
wait_until 30 log_has "Loaded game saves/game2.sav" || fail "the kept save did not load"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
