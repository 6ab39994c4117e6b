# The game in a window larger than its 640 x 480 screen, at the size given
# (800x600, 1024x768 or 1280x960, chosen in dorvane.ini as the options screen
# saves it).  The main menu's "Options" and the options screen's
# "Particles: ON" answer a click where they are drawn; the game's pointer is
# drawn under the system pointer, which is hidden over the window; and in
# play on Continent the view scrolls while the pointer rests on any edge of
# the window.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

case "${1:-}" in
  800x600) res=1 W=800 H=600 ;;
  1024x768) res=2 W=1024 H=768 ;;
  1280x960) res=3 W=1280 H=960 ;;
  *) fail "window_size.sh 800x600|1024x768|1280x960, not '${1:-}'" ;;
esac
settings() {
  printf 'MouseSpeed 2\nSFXVolume 75\nMusicVolume 100\nfullscreen 0\nparticles 1\nmaporder 0\nwindowedres %s\nscrolldivider 4\nAIscrolldivider 4\nbattleanimation 1\n' \
    "$res" >dorvane.ini
}

# The first window pixel that shows logical pixel (X, Y).
wx() { echo $((($1 * W + 639) / 640)); }
wy() { echo $((($1 * H + 479) / 480)); }
at() { aim "$(wx "$1")" "$(wy "$2")"; }
press_at() { press "$(wx "$1")" "$(wy "$2")"; }
# lpixel FILE X Y: the colour of the window pixel that shows logical (X, Y).
lpixel() { pixel "$1" "$(wx "$2")" "$(wy "$3")"; }

window_is_sized() {
  local size
  size=$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
  [ "$size" = "${W}x$H" ] || fail "the window is $size, expected ${W}x$H"
}

# --- The front end ------------------------------------------------------

settings
start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
window_is_sized

# The menu's picture covers the black the intro leaves at the bottom; its
# left edge stays black, where the options screen has its "Back" button.
menu_up() { shot menu.png && [ "$(lpixel menu.png 320 470)" != "0,0,0" ]; }
wait_until 60 menu_up || fail "the main menu never showed"
options_up() { shot options.png && [ "$(lpixel options.png 20 462)" != "0,0,0" ]; }
# "Options" is drawn at (305, 320); the menu may still be fading in at the
# first try, so the click is repeated until the options screen shows.
press_until 60 "$(wx 330)" "$(wy 330)" options_up ||
  fail "a click on \"Options\" where it is drawn never opened the options screen"

# The drawn pointer: with the system pointer on logical (560, 200) the game
# draws its arrow's tip there, within a few window pixels.
ax=$(wx 560) ay=$(wy 200)
near_seen() { local dx dy; pointer_seen && dx=$((AX - ax)) dy=$((AY - ay)) && [ "${dx#-}" -le 6 ] && [ "${dy#-}" -le 6 ]; }
hover_until 60 "$ax" "$ay" near_seen || fail "the pointer is drawn at (${AX:-nowhere}, ${AY:-}), not near the system pointer at ($ax, $ay)"

# Over the window the system pointer is hidden; outside it, it shows.
"$BUILD_DIR/tests/pointer_shown" >pointer.txt
[ $? = 1 ] || fail "the system pointer shows over the window: $(cat pointer.txt)"
xdotool mousemove $((W + 100)) $((H + 100))
shown_outside() { "$BUILD_DIR/tests/pointer_shown" >pointer.txt; }
wait_until 30 shown_outside || fail "no system pointer outside the window either: $(cat pointer.txt)"

# "Particles: ON" at (270, 250), 100 x 20: its caption changes with the
# click.  Both frames are read with the pointer away from the button, the
# second once the pointer is seen gone from it.
crop_part() { convert options.png -crop "$(wx 100)x$(wy 20)+$(wx 270)+$(wy 250)" +repage "$1" 2>/dev/null; }
shot options.png
crop_part part_on.png
toggled() { settle_pointer "$(wx 600)" "$(wy 120)" && shot options.png && crop_part part_now.png && differs part_on.png part_now.png; }
press_at 320 260
wait_until 30 toggled || fail "a click on \"Particles: ON\" where it is drawn changed nothing"

quit_with_ctrl_b "$wid"
wait_exit 30
[ "$RC" = 0 ] || fail "exit status $RC, expected 0"
grep -qxF "particles 0" dorvane.ini || fail "particles not turned off in dorvane.ini: $(cat dorvane.ini)"
grep -qxF "windowedres $res" dorvane.ini || fail "the window size changed: $(cat dorvane.ini)"

# --- Edge scrolling in play ----------------------------------------------

rm -f dordebug.txt
settings
start "$BUILD_DIR/tests/play_harness" maps/Continent.map
wid=$(window_id Dorvane)
wait_for_loop
window_is_sized
# Off the edges while red's turn starts and the view glides to its headquarters.
at 320 240
idle() { grep -qxF "play: state 0 turn 0" dordebug.txt 2>/dev/null; }
wait_until 60 idle || fail "red's turn never became idle: $(grep '^play: ' dordebug.txt | tail -n3)"
view() { grep '^view: ' dordebug.txt | tail -n1 | cut -d' ' -f2,3; }
read -r vx vy <<<"$(view)"

# rest_on X Y TEST: keeps the pointer on window pixel (X, Y), nudged along the
# edge it rests on, until TEST succeeds.
rest_on() {
  local x=$1 y=$2 end=$((SECONDS + 60)) nudge=0; shift 2
  aim "$x" "$y"
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.05
    nudge=$((1 - nudge))
    if [ "$x" = 0 ] || [ "$x" = $((W - 1)) ]; then aim "$x" $((y + nudge)); else aim $((x + nudge)) "$y"; fi
  done
}
right_of() { read -r cx cy <<<"$(view)"; [ "$cx" -gt "$1" ]; }
below() { read -r cx cy <<<"$(view)"; [ "$cy" -gt "$1" ]; }
left_of() { read -r cx cy <<<"$(view)"; [ "$cx" -lt "$1" ]; }
above() { read -r cx cy <<<"$(view)"; [ "$cy" -lt "$1" ]; }

rest_on $((W - 1)) $((H / 2)) right_of "$vx" || fail "the view did not scroll at the right edge (view $(view))"
read -r vx vy <<<"$(view)"
rest_on $((W / 2)) $((H - 1)) below "$vy" || fail "the view did not scroll at the bottom edge (view $(view))"
read -r vx vy <<<"$(view)"
rest_on 0 $((H / 2)) left_of "$vx" || fail "the view did not scroll at the left edge (view $(view))"
read -r vx vy <<<"$(view)"
rest_on $((W / 2)) 0 above "$vy" || fail "the view did not scroll at the top edge (view $(view))"
at 320 240

quit_with_ctrl_b "$wid"
wait_exit 30
[ "$RC" = 0 ] || fail "exit status $RC, expected 0"
echo "ok"
