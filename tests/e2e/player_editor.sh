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

# A phone's photo made with ImageMagick (4000 x 3000, JPEG) becomes the first
# officer's portrait: "Change" opens the chooser on the game's folder, where
# the photo is named to come first (the frames this test takes are there
# too); a click on it and "OK" import it, and the portrait at (60, 50) shows
# the photo's quadrants at once.
convert -size 4000x3000 xc:red -fill blue -draw "rectangle 2000,0 3999,1499" -fill lime \
  -draw "rectangle 0,1500 1999,2999" -fill yellow -draw "rectangle 2000,1500 3999,2999" 0-phone.jpg ||
  fail "ImageMagick made no photo"
portrait_file=$(md5sum <data/player1.bmp)
# near FILE X Y R G B: the pixel is within 40 of that colour in each channel.
near() {
  pixel "$1" "$2" "$3" | awk -F, -v r="$4" -v g="$5" -v b="$6" \
    '{ d = 0; if ($1 - r > 40 || r - $1 > 40) d = 1; if ($2 - g > 40 || g - $2 > 40) d = 1;
       if ($3 - b > 40 || b - $3 > 40) d = 1; exit d }'
}
# The chooser's box covers the editor: its lists are dark grey, its "OK" grey.
chooser_up() { shot chooser.png && [ "$(pixel chooser.png 450 250)" != "0,0,0" ] && [ "$(pixel chooser.png 510 415)" != "0,0,0" ]; }
open_chooser() { chooser_up || { press 100 144; aim 320 250; sleep 0.5; chooser_up; }; }
wait_until 30 open_chooser || fail "Change never opened the picture chooser"
photo_shown() {
  shot portrait.png && near portrait.png 80 70 255 0 0 && near portrait.png 120 70 0 0 255 &&
    near portrait.png 80 110 0 255 0 && near portrait.png 120 110 255 255 0
}
# The photo is the first row of the list of files (y 100 to 112).
choose_photo() {
  photo_shown && return 0
  if chooser_up; then press 400 106; press 550 420; aim 320 250; fi
  sleep 0.5
  photo_shown
}
wait_until 60 choose_photo || fail "the photo never showed as the portrait: $(pixel portrait.png 80 70) $(pixel portrait.png 120 110)"
log_has "  Loading new avatar bitmap..." || fail "the import did not log its loading"
[ "$(md5sum <data/player1.bmp)" != "$portrait_file" ] || fail "data/player1.bmp was not saved"

# A new name typed into the upper officer's "Name" box and accepted with
# Enter is in the roster file at once, before "Done".  The modal box paints
# the screen itself: its grey outline runs down x = 220.
name_box_up() { screen_shot namebox.png && [ "$(pixel namebox.png 220 220)" = "64,64,64" ]; }
press_until 60 600 51 name_box_up || fail "\"Name\" never opened its box"
for i in $(seq 25); do xdotool key --window "$wid" --delay 40 BackSpace; done
xdotool type --window "$wid" --delay 80 "Rena Vale"
xdotool key --window "$wid" --delay 80 Return
renamed() { [ "$(sed -n 2p data/players.dat)" = "Rena Vale" ]; }
wait_until 30 renamed || fail "the confirmed name never reached data/players.dat: $(sed -n 2p data/players.dat)"
[ "$(sed -n 1p data/players.dat)" = "$count" ] || fail "the officer count changed with the name"

# "Done" goes back to the main menu.
menu_aside() { aim 600 20; menu_up && [ "$(pixel menu.png 57 47)" != "64,64,64" ]; }
press_until 60 45 466 menu_aside || fail "Done never led back to the main menu"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
[ "$(strength_line)" = 3 ] || fail "the roster lost the change at shut-down"
renamed || fail "the roster lost the new name at shut-down"
