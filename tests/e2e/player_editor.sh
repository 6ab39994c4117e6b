# The player editor in the real program: main menu, "Player Editor", the
# first officer's "Strength", "Air Units" in the dialog, "Done" back to the
# menu; the roster file holds the new strength.  Frames are taken with F12
# (kept in $KEEP_SHOTS when it is set).
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

# The first officer's record: its strength is line 5 of the file (after the
# count, the name, the description and the power name), its weakness line 6.
strength_line() { sed -n 5p data/players.dat; }
[ "$(strength_line)" != 3 ] || fail "the shipped first officer already has strength 3"
weakness=$(sed -n 6p data/players.dat)
count=$(sed -n 1p data/players.dat)
players_before=$(sed -n '2p;3p;4p' data/players.dat)

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20

wait_until 30 menu_up || fail "the main menu never showed"

# The editor frames the first portrait at (60, 50): its outer line, grey 64,
# runs through (57, 47).
editor_up() { shot editor.png && [ "$(pixel editor.png 57 47)" = "64,64,64" ]; }
editor_aside() { aim 320 250; editor_up; }
press_until 60 330 412 editor_aside || fail "Player Editor never opened the editor"
# The second officer's portrait frame too: two officers a page.
[ "$(pixel editor.png 57 287)" = "64,64,64" ] || fail "no second portrait frame: $(pixel editor.png 57 287)"

# "Strength" of the upper officer opens the dialog over the frozen screen;
# its box is black inside a grey 64 line at x = 220.
dialog_up() { shot dialog.png && [ "$(pixel dialog.png 220 240)" = "64,64,64" ] && [ "$(pixel dialog.png 300 350)" = "0,0,0" ]; }
press_until 60 600 79 dialog_up || fail "the strength dialog never opened"

# "Air Units" is the fourth choice, at (240, 260) to (400, 280).  The dialog
# places the pointer and holds it inside, and takes no choice until it has
# opened all the way: the press is given again until the roster has it.
chosen() { [ "$(strength_line)" = 3 ]; }
choose() { press_settled 320 270; wait_until 10 chosen; }
wait_until 30 choose || fail "choosing Air Units never reached data/players.dat"
[ "$(sed -n 6p data/players.dat)" = "$weakness" ] || fail "the weakness changed with the strength"
[ "$(sed -n 1p data/players.dat)" = "$count" ] || fail "the officer count changed"
[ "$(sed -n '2p;3p;4p' data/players.dat)" = "$players_before" ] || fail "the officer's texts changed"
for left in data/players.dat.tmp data/missionplayers.dat.tmp data/players.dat.commit; do
  [ ! -e "$left" ] || fail "$left was left behind"
done

aim 320 250
# Back on the editor: the dialog's box, with its grey line at x = 220, is gone.
editor_back() {
  shot after.png && [ "$(pixel after.png 57 47)" = "64,64,64" ] &&
    [ "$(pixel after.png 220 240)" != "64,64,64" ] && [ "$(pixel after.png 220 300)" != "64,64,64" ]
}
wait_until 30 editor_back || fail "the editor did not come back after the dialog"

# "Done" goes back to the main menu.
menu_aside() { aim 600 20; menu_up && [ "$(pixel menu.png 57 47)" != "64,64,64" ]; }
press_until 60 45 466 menu_aside || fail "Done never led back to the main menu"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
[ "$(strength_line)" = 3 ] || fail "the roster lost the change at shut-down"
