# Helpers of the end-to-end tests of the map editor, sourced after e2e.sh.

# hold X Y: a click held over a few ticks at (X, Y).
hold() {
  aim "$1" "$2"
  sleep 0.2
  xdotool mousedown --window "$wid" 1
  sleep 0.5
  xdotool mouseup --window "$wid" 1
}
# step X Y COND: a click at (X, Y) until COND shows, then the pointer aside.
step() { PRESS_WITH=hold press_until 40 "$1" "$2" "$3" && aim 600 20; }

# new_map_open: the game started; from its main menu "Map Editor", "New
# Map" and "Create New".  Sets wid and leaves the frames menu.png, entry.png
# (the editor's entry screen), size.png (the new-map size screen) and
# edit.png.
new_map_open() {
  to_main_menu
  editor_up() { shot entry.png; drawn entry.png && differs_in entry.png menu.png 130 110 200 60; }
  step 330 385 editor_up || fail "Map Editor never left the main menu"
  size_up() { shot size.png; [ "$(pixel size.png 300 270)" = "128,128,128" ]; }
  step 280 465 size_up || fail "the new-map size screen never showed"
  editing() { shot edit.png; drawn edit.png && [ "$(pixel edit.png 5 470)" != "$(pixel size.png 5 470)" ]; }
  step 320 225 editing || fail "Create New never opened the editing screen"
}

# two_sea_tiles_laid: new_map_open, then the Sea tab's first picture laid on
# tiles 3 and 4 of row 3 with the button held.  Sets wid and leaves the
# frames of new_map_open, bare.png (the new map, the pointer aside) and
# laid.png (with the tiles, the pointer aside).
two_sea_tiles_laid() {
  new_map_open
  # The pointer placed in the middle of the map as the screen opened: the
  # frame of the bare map is taken with it put aside.
  settle_pointer 600 20 || fail "the pointer never came aside"
  shot bare.png

  sea_tab() { shot tab.png; drawn tab.png && differs_in tab.png bare.png 23 390 594 32; }
  step 258 437 sea_tab || fail "the Sea tab never showed its pictures"
  chosen() { aim 320 300; shot chosen.png; differs_in chosen.png tab.png 304 284 16 16; }
  step 39 406 chosen || fail "no palette entry was chosen"
  painted() { shot painted.png; differs_in painted.png bare.png $(($1 * 32)) 120 32 8; }
  aim 100 100
  sleep 0.2
  xdotool mousedown --window "$wid" 1
  local x
  for x in 100 140; do
    aim "$x" 100
    wait_until 30 painted $((x / 32)) || { xdotool mouseup --window "$wid" 1; fail "tile $((x / 32)) of row 3 was never laid"; }
  done
  xdotool mouseup --window "$wid" 1
  settle_pointer 600 20 || fail "the pointer never came aside"
  shot laid.png
  differs_in laid.png bare.png 96 96 64 32 || fail "no tiles were laid"
}
