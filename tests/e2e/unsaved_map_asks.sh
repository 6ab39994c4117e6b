# The map editor asks before a map with changes not saved is thrown away:
# two sea tiles laid on a new map, the editor's "Back", "New Map" and
# "Create New" bring up the box; a click away from it keeps the map, and
# "Continue Map" shows the tiles again.  "Discard" then gives a bare map.
# Frames are kept in $KEEP_SHOTS when it is set.
source "$E2E_LIB"
source "$(dirname "$E2E_LIB")/editor.sh"
export SDL_AUDIODRIVER=dummy

two_sea_tiles_laid

# Back to the entry screen, "New Map", and "Create New": the box asks, its
# grey panel below the size panel.
at_entry() { shot entry2.png; drawn entry2.png && ! differs_in entry2.png entry.png 0 0 560 380; }
step 60 465 at_entry || fail "Back never returned to the entry screen"
step 280 465 size_up || fail "New Map never showed the size screen again"
box_up() { shot asked.png; [ "$(pixel asked.png 200 300)" = "128,128,128" ]; }
[ "$(pixel size.png 200 300)" != "128,128,128" ] || fail "the size screen alone is grey where the box is looked for"
step 320 225 box_up || { editing && fail "Create New threw the edited map away without a question"; fail "no box asked"; }
if [ -n "$SHOTS" ]; then cp asked.png "$SHOTS/unsaved_map_asks_box.png"; fi

# A click away from the box: it goes, and the size screen stands.
box_gone() { shot kept_size.png; [ "$(pixel kept_size.png 200 300)" = "$(pixel size.png 200 300)" ] && \
  [ "$(pixel kept_size.png 265 150)" = "128,128,128" ]; }
step 600 100 box_gone || fail "a click away from the box did not close it on the size screen"

# "Cancel" and "Continue Map": the tiles laid are there.  The entry screen
# is told left of the pointer, which stays on "Cancel" until it shows.
size_gone() { shot entry3.png; drawn entry3.png && [ "$(pixel entry3.png 265 150)" != "128,128,128" ] && \
  ! differs_in entry3.png entry.png 0 0 250 380; }
step 320 260 size_gone || fail "Cancel never returned to the entry screen"
again() { shot again.png; drawn again.png && [ "$(pixel again.png 5 470)" = "$(pixel laid.png 5 470)" ]; }
step 500 465 again || fail "Continue Map never opened the editing screen"
settle_pointer 600 20 || fail "the pointer never came aside"
shot kept.png
if [ -n "$SHOTS" ]; then cp kept.png "$SHOTS/unsaved_map_asks_kept.png"; fi
# The laid tiles are sea, which may ripple: what counts is that the row is
# not the bare land it was.
differs_in kept.png bare.png 96 96 64 32 || fail "the tiles laid before the question are gone: the map is bare"

# Asked again, "Discard" gives the new map, bare.
step 60 465 at_entry || fail "Back never returned to the entry screen"
step 280 465 size_up || fail "New Map never showed the size screen again"
step 320 225 box_up || fail "no box asked the second time"
step 255 352 editing || fail "Discard never opened the editing screen"
settle_pointer 600 20 || fail "the pointer never came aside"
shot new.png
! differs_in new.png bare.png 96 96 64 32 || fail "the map after Discard still holds the laid tiles"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
