# The map editor in the real program: the main menu's "Map Editor", "New Map"
# and "Create New" give a plain 20 x 15 map; the Sea tab's first picture is
# painted over four tiles with the button held; "Name" takes a typed name,
# "Save Map" writes the map, which reads back with the painted tiles; a unit
# placed and saved survives a look at the load list's preview, its "Back" and
# "Continue Map"; and "Back" twice returns to the main menu.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy
rm -f maps/E2E*.map maps/E2E*.ai

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20
wait_until 30 menu_up || fail "the main menu never showed"

# step X Y COND: a click at (X, Y), then COND polled with the pointer left on
# the button: a button pressed and then released with the pointer elsewhere
# stays armed and fires when the pointer comes back, so the pointer is put
# aside only once the click has shown.  Under load a tick may see the pointer
# after it moved even though the release came first.  The click is repeated
# only when its effect has not shown within 10 seconds, long enough that a
# seen click is not doubled (a second "Back" goes further).  The button is held
# for most of a second, so a tick that runs late still sees it down (the
# pause before the press only orders it after the motion).
hold_here() {
  xdotool mousedown --window "$wid" 1
  sleep 0.7
  xdotool mouseup --window "$wid" 1
}
hold() {
  aim "$1" "$2"
  sleep 0.2
  hold_here
}
# A dialog that places the pointer and holds it inside takes the press once
# the pointer has settled.
hold_settled() { settle_pointer "$1" "$2" && hold_here; }
# settle FILE X Y W H: the frame kept as FILE once the box holds still for a
# second in which the game ran (the animated pointer, put aside at (600, 20),
# shows another picture): screens fade in over their first ticks.  The box
# leaves out the pointer and the animated sea.
settle() {
  local before
  shot "$1"
  pointer_seen "$1"
  for _ in $(seq 60); do
    before=$APIC
    sleep 1
    shot settle_next.png
    pointer_seen settle_next.png
    if ! differs_in "$1" settle_next.png "$2" "$3" "$4" "$5"; then
      # The same picture twice may be a stalled game, or one that went on
      # by whole turns of the pointer: only a picture known to have changed tells.
      [ -n "$APIC" ] && [ "$APIC" != -1 ] && [ "$APIC" = "$before" ] || return 0
    fi
    mv settle_next.png "$1"
  done
  fail "the screen never held still for $1"
}
step() { PRESS_WITH=${PRESS_WITH:-hold} press_until 40 "$1" "$2" "$3" && aim 600 20; }

# "Map Editor" leads to the entry screen: the menu's title panel is gone.
settle menu.png 0 0 560 480
editor_up() { shot entry.png; drawn entry.png && differs_in entry.png menu.png 130 110 200 60; }
step 330 385 editor_up || fail "Map Editor never left the main menu"
settle entry.png 0 0 560 380

# "New Map", then "Create New" on the size panel (grey 128 at (300, 270)).
size_up() { shot size.png; [ "$(pixel size.png 300 270)" = "128,128,128" ]; }
step 280 465 size_up || fail "the new-map size screen never showed"
editing() { shot edit.png; drawn edit.png && [ "$(pixel edit.png 5 470)" != "$(pixel size.png 5 470)" ]; }
step 320 225 editing || fail "Create New never opened the editing screen"
settle edit.png 23 390 594 32

# The Sea tab and its first picture, then four tiles of row 3 painted by a drag.
sea_tab() { shot tab.png; drawn tab.png && differs_in tab.png edit.png 23 390 594 32; }
step 258 437 sea_tab || fail "the Sea tab never showed its pictures"
settle tab.png 300 280 40 40
# The chosen picture follows the pointer over the map, centred on it: its
# top-left quarter is clear of the arrow.
chosen() { aim 320 300; shot chosen.png; differs_in chosen.png tab.png 304 284 16 16; }
step 39 406 chosen || fail "no palette entry was chosen"
# Each tile is painted before the pointer moves on: its lowest rows, below
# the picture that follows the pointer and the arrow's tail, change from the
# unpainted frame.
painted() { shot painted.png; differs_in painted.png edit.png $(($1 * 32)) 120 32 8; }
# The pause only orders the press after the motion to the first tile.
aim 100 100
sleep 0.2
xdotool mousedown --window "$wid" 1
for x in 100 130 160 200; do
  aim "$x" 100
  wait_until 30 painted $((x / 32)) || { xdotool mouseup --window "$wid" 1; fail "tile $((x / 32)) of row 3 was never painted"; }
done
xdotool mouseup --window "$wid" 1
aim 320 300

# "Name": the modal box takes the typed name and Enter once it is on the
# screen: black at the right end of its frame (240, 200)-(410, 220).
name_box() { shot box.png; [ "$(pixel box.png 403 210)" = "0,0,0" ]; }
hold 493 457
wait_until 30 name_box || fail "Name never opened its box"
xdotool type --window "$wid" --delay 80 E2EMap
xdotool key --window "$wid" Return
box_gone() { shot box.png; [ "$(pixel box.png 403 210)" != "0,0,0" ]; }
wait_until 30 box_gone || fail "the name box never closed"

saved() { test -s maps/E2EMap.map; }
step 598 457 saved || fail "Save Map wrote no maps/E2EMap.map"
test -s maps/E2EMap.ai || fail "no profile beside the map"

# The file: 20 x 15, two players, row 3 sea in columns 3-6 and land elsewhere.
[ "$(sed -n 1,3p maps/E2EMap.map | tr '\n' ' ')" = "20 15 2 " ] || fail "header: $(head -n3 maps/E2EMap.map | tr '\n' ' ')"
[ "$(wc -l < maps/E2EMap.map)" = 19 ] || fail "expected 3 header lines, 15 rows and -1"
row3=$(sed -n 7p maps/E2EMap.map)
[ "$row3" = "3 3 3 200 200 200 200 3 3 3 3 3 3 3 3 3 3 3 3 3 " ] || fail "row 3 is '$row3'"
[ "$(tail -n1 maps/E2EMap.map)" = "-1" ] || fail "no end of the unit list"

# "AI" opens the profile dialog (its grey panel over the map), "Done" closes it.
settle saved.png 240 60 40 300
ai_open() { shot ai.png; differs_in ai.png saved.png 240 60 40 300; }
step 535 457 ai_open || fail "AI never opened the profile dialog"
ai_closed() { shot closed.png; ! differs_in closed.png saved.png 240 60 40 300; }
PRESS_WITH=hold_settled step 105 412 ai_closed || fail "Done never closed the profile dialog"

# A unit: the Units tab, its first picture (player 1's first type), then a
# press on tile (10, 9).  The palette shows no mark of the choice, so the
# pair is repeated until the saved map holds the unit: a change on the tile
# alone may be the sea tile still chosen, laid where a busy machine lost the
# press on the palette.  The pause between the two only keeps them apart.
# The palette must differ from the sea tiles' own, not only from the frame
# before: a press lost after the profile dialog leaves the sea tiles there.
units_tab() { shot units.png; drawn units.png && differs_in units.png saved.png 23 390 594 32 && differs_in units.png tab.png 23 390 594 32; }
# The tile is judged in a frame that shows the pointer gone from it.
unit_shown() { settle_pointer 600 20 && shot unit.png && differs_in unit.png before_unit.png 320 288 32 32; }
placed=0
record="nothing saved"
for try in 1 2 3 4 5; do
  step 598 437 units_tab || fail "the Units tab never showed its pictures"
  settle_pointer 600 20 || fail "the pointer never came aside"
  shot before_unit.png
  hold 39 406
  sleep 0.3
  hold 336 300
  wait_until 10 unit_shown || continue
  rm -f maps/E2EMap.map
  step 598 457 saved || fail "the second Save Map wrote nothing"
  record=$(tail -n5 maps/E2EMap.map | tr '\n' ' ')
  if [ "$record" = "10 9 0 0 -1 " ]; then placed=1; break; fi
done
[ "$placed" = 1 ] || fail "no unit was placed on tile (10, 9): unit record: $record"
cp maps/E2EMap.map edited.map

# Out again (the animated pointer at (600, 20) is left out of the
# comparisons): "Back" to the entry screen, where "Load Map" lists the maps with
# the new one among them.
at_entry() { shot entry2.png; ! differs_in entry2.png entry.png 0 0 560 380; }
step 60 465 at_entry || fail "Back never returned to the entry screen"
listed() { shot list.png; [ "$(pixel list.png 300 200)" = "0,0,0" ]; }
step 390 465 listed || fail "Load Map never showed the list"
grep -qx "E2EMap" <(ls maps | sed -n 's/\.map$//p') || fail "the map is not in the folder the list reads"
# Pointing at the first name previews that map beside the list; its "Back"
# and "Continue Map" bring back the map as it was edited, which saves to the
# same file again.
previewed() { shot preview.png; differs_in preview.png list.png 400 100 200 200; }
hover_until 30 250 23 previewed || fail "pointing at a name never showed its preview"
at_entry2() { shot entry3.png; ! differs_in entry3.png entry.png 0 0 560 380; }
step 60 465 at_entry2 || fail "the load list's Back never returned to the entry screen"
editing_again() { shot edit2.png; drawn edit2.png && [ "$(pixel edit2.png 5 470)" = "$(pixel edit.png 5 470)" ]; }
step 500 465 editing_again || fail "Continue Map never opened the editing screen"
rm -f maps/E2EMap.map
step 598 457 saved || fail "Save Map after the preview wrote no maps/E2EMap.map"
cmp -s maps/E2EMap.map edited.map || fail "the map changed by a look at the list: $(diff edited.map maps/E2EMap.map | head -n 8 | tr '\n' ' ')"

# "Back" twice to the main menu.
step 60 465 at_entry || fail "Back never returned to the entry screen"
back_home() { shot home.png; ! differs_in home.png menu.png 130 110 200 60; }
step 60 465 back_home || fail "Back never returned to the main menu"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
