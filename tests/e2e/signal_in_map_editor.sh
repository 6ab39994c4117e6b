# SIGTERM, SIGINT and SIGHUP in the map editor, on the screen that edits a
# new map, end the game through its normal shut-down with status 0, every
# time, the title tune of just under 16 MiB playing on from the main menu.
source "$E2E_LIB"
source "$(dirname "${BASH_SOURCE[0]}")/lib/editor.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/signals.sh"

long_tune data/music/title

# From the main menu "Map Editor", "New Map" and "Create New".
in_map_editor() {
  to_main_menu
  editor_up() { shot entry.png; drawn entry.png && differs_in entry.png menu.png 130 110 200 60; }
  step 330 385 editor_up || fail "Map Editor never left the main menu"
  size_up() { shot size.png; [ "$(pixel size.png 300 270)" = "128,128,128" ]; }
  step 280 465 size_up || fail "the new-map size screen never showed"
  editing() { shot edit.png; drawn edit.png && [ "$(pixel edit.png 5 470)" != "$(pixel size.png 5 470)" ]; }
  step 320 225 editing || fail "Create New never opened the editing screen"
}
end_rounds in_map_editor "the map editor" data/music/title 10 TERM
end_rounds in_map_editor "the map editor" data/music/title 2 INT HUP
echo "ok"
