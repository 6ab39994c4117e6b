# A double-click on the map editor's "Back" keeps the map being edited: its
# first click goes to the entry screen, whose own "Back" lies at the same
# spot, and its second click lands on nothing there.  The tiles laid before
# are on the map again after "Continue Map".  Frames are kept in
# $KEEP_SHOTS when it is set.  DOUBLE_CLICK_GAPS and DOUBLE_CLICK_TRIES set
# the gaps tried and how often each.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20
wait_until 30 menu_up || fail "the main menu never showed"
settle_menu() { shot menu.png && drawn menu.png; }
wait_until 30 settle_menu || fail "the main menu was never drawn"

# A click held over a few ticks; COND polled until the click has shown.
hold() {
  aim "$1" "$2"
  sleep 0.2
  xdotool mousedown --window "$wid" 1
  sleep 0.5
  xdotool mouseup --window "$wid" 1
}
step() { PRESS_WITH=hold press_until 40 "$1" "$2" "$3" && aim 600 20; }

editor_up() { shot entry.png; drawn entry.png && differs_in entry.png menu.png 130 110 200 60; }
step 330 385 editor_up || fail "Map Editor never left the main menu"
size_up() { shot size.png; [ "$(pixel size.png 300 270)" = "128,128,128" ]; }
step 280 465 size_up || fail "the new-map size screen never showed"
editing() { shot edit.png; drawn edit.png && [ "$(pixel edit.png 5 470)" != "$(pixel size.png 5 470)" ]; }
step 320 225 editing || fail "Create New never opened the editing screen"
# The pointer placed in the middle of the map as the screen opened: the
# frame of the bare map is taken with it put aside.
settle_pointer 600 20 || fail "the pointer never came aside"
shot bare.png

# The Sea tab, its first picture, and two tiles of row 3 laid with the
# button held.
sea_tab() { shot tab.png; drawn tab.png && differs_in tab.png bare.png 23 390 594 32; }
step 258 437 sea_tab || fail "the Sea tab never showed its pictures"
chosen() { aim 320 300; shot chosen.png; differs_in chosen.png tab.png 304 284 16 16; }
step 39 406 chosen || fail "no palette entry was chosen"
painted() { shot painted.png; differs_in painted.png bare.png $(($1 * 32)) 120 32 8; }
aim 100 100
sleep 0.2
xdotool mousedown --window "$wid" 1
for x in 100 140; do
  aim "$x" 100
  wait_until 30 painted $((x / 32)) || { xdotool mouseup --window "$wid" 1; fail "tile $((x / 32)) of row 3 was never laid"; }
done
xdotool mouseup --window "$wid" 1
settle_pointer 600 20 || fail "the pointer never came aside"
shot laid.png
differs_in laid.png bare.png 96 96 64 32 || fail "no tiles were laid"

# The double-click on "Back" at each gap between the first release and the
# second press (seconds, in DOUBLE_CLICK_GAPS), DOUBLE_CLICK_TRIES times
# each: every time the entry screen stands and "Continue Map" brings the
# tiles back.  The whole double-click is one xdotool command, so the gaps
# are the hand's however busy the machine is.
at_entry() { shot entry2.png; drawn entry2.png && ! differs_in entry2.png entry.png 0 0 560 380; }
still_at_entry() { shot entry3.png; drawn entry3.png && ! differs_in entry3.png entry.png 0 0 560 380; }
again() { shot again.png; drawn again.png && [ "$(pixel again.png 5 470)" = "$(pixel laid.png 5 470)" ]; }
tries=${DOUBLE_CLICK_TRIES:-1}
for gap in ${DOUBLE_CLICK_GAPS:-0.05 0.15 0.3 0.45}; do
  for ((try = 1; try <= tries; try++)); do
    what="gap ${gap} s, try $try"
    settle_pointer 60 465 || fail "$what: the pointer never came to \"Back\""
    xdotool mousedown --window "$wid" 1 sleep 0.04 mouseup --window "$wid" 1 sleep "$gap" \
      mousedown --window "$wid" 1 sleep 0.04 mouseup --window "$wid" 1
    wait_until 30 at_entry || fail "$what: the first click did not go to the entry screen"
    # The arrow, put aside where the frame tells its picture, counts the
    # ticks: for well over the half second a double-click lasts, in the
    # game's own ticks, the entry screen stays.
    aim 600 20
    ticks_seen 8 still_at_entry || { still_at_entry && fail "$what: the game's arrow stood still"; fail "$what: the second click of the double-click left the entry screen"; }
    if [ -n "$SHOTS" ]; then cp entry3.png "$SHOTS/editor_double_click_entry.png"; fi
    step 500 465 again || fail "$what: Continue Map never opened the editing screen"
    settle_pointer 600 20 || fail "$what: the pointer never came aside"
    shot kept.png
    if [ -n "$SHOTS" ]; then cp kept.png "$SHOTS/editor_double_click_kept.png"; fi
    # The laid tiles are sea, which may ripple: what counts is that the row
    # is not the bare land it was.
    differs_in kept.png bare.png 96 96 64 32 || fail "$what: the tiles laid before the double-click are gone: the map is blank"
    echo "$what: the map kept"
  done
done

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
