# A double-click on the map editor's "Back" keeps the map being edited: its
# first click goes to the entry screen, whose own "Back" lies at the same
# spot, and its second click lands on nothing there.  The tiles laid before
# are on the map again after "Continue Map".  Frames are kept in
# $KEEP_SHOTS when it is set.  DOUBLE_CLICK_GAPS and DOUBLE_CLICK_TRIES set
# the gaps tried and how often each.
source "$E2E_LIB"
source "$(dirname "$E2E_LIB")/editor.sh"
export SDL_AUDIODRIVER=dummy

two_sea_tiles_laid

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
