# A sound file of 40 GB (a sparse file, which takes no disk) in the place of
# an effect, of the title music or of an officer's tune: the game starts,
# reaches its main menu and plays on, silent there, and its log names the
# file and why.  For the tune, the player editor's "Play Current Music" says
# why in its notice at the foot of the screen.  So it does for tunes the
# game refuses by their form, unread: one of 1 GiB less a byte in no form
# the game plays, and a tracker module (which the mixer would read whole)
# of 17 MiB.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

effect_why="it is larger than any sound effect the game plays (4 MiB)"
music_why="it is larger than any music the game plays ("

# The editor frames the first portrait at (60, 50): its outer line, grey 64,
# runs through (57, 47).
editor_up() { shot editor.png && [ "$(pixel editor.png 57 47)" = "64,64,64" ]; }
editor_aside() { aim 320 250; editor_up; }
menu_aside() { aim 600 20; menu_up && [ "$(pixel menu.png 57 47)" != "64,64,64" ]; }

# notice_ink: the red ink of the editor's notice (the strip from y 436 to
# 454) in notice.png, trimmed to its box, as ink.png with its size and place.
notice_ink() {
  convert notice.png -crop 640x18+0+436 +repage -fuzz 12% -fill black +opaque 'rgb(255,64,64)' -trim ink.png \
    2>/dev/null || return 1
  read -r IW IH IX IY <<<"$(identify -format '%w %h %X %Y' ink.png | tr -d '+')"
}
notice_shown() { shot notice.png && notice_ink && [ "$IW" -gt 100 ]; }
# notice_whole WHAT: the notice just shown lies clear of both edges of the
# screen.
notice_whole() { [ "$IX" -gt 4 ] && [ $((IX + IW)) -lt 636 ] || fail "$1: the notice runs to the edge: $IW wide at $IX"; }

# run_with FILE: starts the game with FILE made 40 GB, waits for the main
# menu and for the game to go on ticking, and checks that the mixer opened
# (the refusal is the mixer's to meet).
run_with() {
  cp "$1" kept.bin
  rm -f "$1" dordebug.txt
  truncate -s 40G "$1"
  start ./dorvane
  wid=$(window_id Dorvane)
  wait_for_loop
  aim 600 20
  wait_until 60 menu_up || fail "$1 of 40 GB: the main menu never showed"
  ticks_seen 2 app_running || fail "$1 of 40 GB: the game did not go on after its main menu"
  ! log_has "  Couldn't set up FMOD, continuing without music or sound..." ||
    fail "no sound device under the dummy driver"
}

finish() {
  quit_with_ctrl_b "$wid"
  wait_exit 30; rc=$RC
  [ "$rc" = 0 ] || fail "$1 of 40 GB: exit status $rc, expected 0"
  rm -f "$1"
  mv kept.bin "$1"
}

# An effect: refused as the effects load, silent at every click after.
run_with data/sfx/05_click.wav
log_has "  Refused data/sfx/05_click.wav: $effect_why" || fail "the log does not name the refused effect"
press_until 60 330 412 editor_aside || fail "with a 40 GB click, Player Editor never opened the editor"
press_until 60 45 466 menu_aside || fail "with a 40 GB click, Done never led back to the main menu"
finish data/sfx/05_click.wav

# The title music, asked for as the intro starts.
run_with data/music/title
log_has_part "  Refused data/music/title: $music_why" || fail "the log does not name the refused title music"
finish data/music/title

# The first officer's tune, asked for by "Play Current Music" of the upper
# officer, at (155, 170) to (285, 190).
run_with data/player1.m
press_until 60 330 412 editor_aside || fail "Player Editor never opened the editor"
! notice_shown || fail "a notice showed before Play Current Music was pressed"
press_until 60 220 180 notice_shown || fail "Play Current Music showed no notice"
log_has_part "  Refused data/player1.m: $music_why" || fail "the log does not name the refused tune"
notice_whole "a tune of 40 GB"
finish data/player1.m

# The upper officer's tune of no form, the lower's a module too large to be
# read whole; "Play Current Music" of the lower officer is at (155, 410) to
# (285, 430).  Neither is read: the memory the game holds at most does not
# grow as it refuses them.
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$APP_PID/status"; }
for k in 1 2; do mv "data/player$k.m" "kept$k.bin"; done
rm -f dordebug.txt
truncate -s 1073741823 data/player1.m
{ head -c 1080 /dev/zero; printf 'M.K.'; } >data/player2.m
truncate -s 17M data/player2.m
start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
aim 600 20
wait_until 60 menu_up || fail "the main menu never showed"
press_until 60 330 412 editor_aside || fail "Player Editor never opened the editor"
held=$(peak_kb)
press_until 60 220 180 notice_shown || fail "Play Current Music of a tune of no form showed no notice"
log_has "  Refused data/player1.m: it is in no form of music the game plays" ||
  fail "the log does not name the tune of no form"
notice_whole "a tune of no form"
first=$IW
module_notice() { log_has "$module_line" && notice_shown && [ "$IW" != "$first" ]; }
module_line="  Refused data/player2.m: it is a tracker module over the 16 MiB the game reads whole"
press_until 60 220 420 module_notice || fail "Play Current Music of a module of 17 MiB showed no notice of it"
notice_whole "a module of 17 MiB"
grown=$(($(peak_kb) - held))
[ "$grown" -lt 65536 ] || fail "the game's memory grew by $grown kB as it refused the tunes"
quit_with_ctrl_b "$wid"
wait_exit 30
[ "$RC" = 0 ] || fail "exit status $RC after the refused tunes, expected 0"
for k in 1 2; do mv "kept$k.bin" "data/player$k.m"; done
echo "ok"
