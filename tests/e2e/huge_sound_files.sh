# A sound file of 40 GB (a sparse file, which takes no disk) in the place of
# an effect, of the title music or of an officer's tune: the game starts,
# reaches its main menu and plays on, silent there, and its log names the
# file and why.  For the tune, the player editor's "Play Current Music" says
# why in its notice at the foot of the screen.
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
# The notice shows whole, clear of both edges of the screen.
[ "$IX" -gt 4 ] && [ $((IX + IW)) -lt 636 ] || fail "the notice runs to the edge: $IW wide at $IX"
finish data/player1.m
echo "ok"
