# The map editor in the real program: the main menu's "Map Editor", "New Map"
# and "Create New" give a plain 20 x 15 map; the Sea tab's first picture is
# painted over four tiles with the button held; "Name" takes a typed name,
# "Save Map" writes the map, which reads back with the painted tiles, and
# "Back" twice returns to the main menu.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy
rm -f maps/E2E*.map maps/E2E*.ai

differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
# differs_in A B X Y W H: the two frames differ inside the box.
differs_in() {
  convert "$1" -crop "$5x$6+$3+$4" +repage a_box.png && convert "$2" -crop "$5x$6+$3+$4" +repage b_box.png &&
    differs a_box.png b_box.png
}

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20
menu_up() { shot menu.png && [ "$(pixel menu.png 320 470)" != "0,0,0" ]; }
wait_until 30 menu_up || fail "the main menu never showed"

# "Map Editor" leads to the entry screen, whose "New Map" sits on the
# bottom row where the menu shows its own picture.
# The menu's title panel is gone once the editor shows.
sleep 2
shot menu.png
editor_up() { press 330 385; aim 600 20; sleep 0.3; shot entry.png; differs_in entry.png menu.png 130 110 200 60; }
wait_until 30 editor_up || fail "Map Editor never left the main menu"

# "New Map", then "Create New" on the size panel (grey 128 at (300, 270)).
size_up() { press 280 465; aim 600 20; sleep 0.2; shot size.png; [ "$(pixel size.png 300 270)" = "128,128,128" ]; }
wait_until 30 size_up || fail "the new-map size screen never showed"
editing() { press 320 225; aim 600 20; sleep 0.2; shot edit.png; [ "$(pixel edit.png 5 470)" != "$(pixel size.png 5 470)" ]; }
wait_until 30 editing || fail "Create New never opened the editing screen"

# The Sea tab and its first picture, then four tiles of row 3 painted by a drag.
# Each press is repeated until its effect shows: a screenshot holds the loop
# up and a press in that time is not seen.
sea_tab() { press 258 437; aim 320 300; sleep 0.2; shot tab.png; differs_in tab.png edit.png 23 390 594 32; }
wait_until 30 sea_tab || fail "the Sea tab never showed its pictures"
# The chosen picture follows the pointer over the map.
chosen() { press 39 406; aim 320 300; sleep 0.2; shot chosen.png; differs_in chosen.png tab.png 300 280 40 40; }
wait_until 30 chosen || fail "no palette entry was chosen"
aim 100 100
sleep 0.1
xdotool mousedown --window "$wid" 1
for x in 130 160 190 200; do sleep 0.1; aim "$x" 100; done
sleep 0.1
xdotool mouseup --window "$wid" 1
aim 320 300
sleep 0.2
shot painted.png
differs painted.png edit.png || fail "painting changed nothing on screen"

# "Name": the modal box takes the typed name and Enter.
press 493 457
sleep 0.5
xdotool type --window "$wid" --delay 80 E2EMap
xdotool key --window "$wid" Return
sleep 0.3

saved() { press 598 457; sleep 0.3; test -s maps/E2EMap.map; }
wait_until 30 saved || fail "Save Map wrote no maps/E2EMap.map"
test -s maps/E2EMap.ai || fail "no profile beside the map"

# The file: 20 x 15, two players, row 3 sea in columns 3-6 and land elsewhere.
[ "$(sed -n 1,3p maps/E2EMap.map | tr '\n' ' ')" = "20 15 2 " ] || fail "header: $(head -n3 maps/E2EMap.map | tr '\n' ' ')"
[ "$(wc -l < maps/E2EMap.map)" = 19 ] || fail "expected 3 header lines, 15 rows and -1"
row3=$(sed -n 7p maps/E2EMap.map)
[ "$row3" = "3 3 3 200 200 200 200 3 3 3 3 3 3 3 3 3 3 3 3 3 " ] || fail "row 3 is '$row3'"
[ "$(tail -n1 maps/E2EMap.map)" = "-1" ] || fail "no end of the unit list"

# Out again: "Back" to the entry screen, "Back" to the main menu.
press 60 465
sleep 0.3
back_home() { press 60 465; aim 600 20; sleep 0.3; shot home.png; ! differs_in home.png menu.png 130 110 200 60; }
wait_until 30 back_home || fail "Back never returned to the main menu"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
