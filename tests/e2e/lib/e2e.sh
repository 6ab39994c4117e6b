# Shared helpers of the end-to-end tests.  A test script sources this file
# first; it then runs on an X display of its own (Xvfb) inside a temporary
# copy of the game's folder, and ends with a reason once none of its steps
# has passed for minutes (progress.sh).
set -u
if [ -z "${E2E_ON_DISPLAY:-}" ]; then
  export E2E_ON_DISPLAY=1
  exec "$SOURCE_DIR/tests/run-in-xvfb.sh" bash "$0" "$@"
fi
# The picture tools' threads only fight the game for a busy machine's cores:
# each look takes a small crop or a single frame.
export MAGICK_THREAD_LIMIT=1
# Keys are typed on a display that does not repeat them: on a busy machine a
# key's release may come late enough for a repeat, and a name is typed wrong.
if ! xset q 2>/dev/null | grep -q "auto repeat: *off"; then
  echo "FAIL: the test display repeats held keys" >&2
  exit 1
fi

source "$(dirname "${BASH_SOURCE[0]}")/progress.sh"

WORK=$(mktemp -d /tmp/dorvane-e2e-XXXXXX)
cp -r "$GAME_DIR"/. "$WORK"/
cd "$WORK"
# What a run of the game left in the build's folder (settings, logs, saves,
# screenshots) is not part of a test's starting state.
rm -f dorvane.ini dordebug.txt ai_error.txt screenshot.png screenshot.tmp.png \
  dorvanedump.txt pathmap.txt unitmap.txt
rm -rf saves && mkdir saves
rm -f missions/completed* missions/mission.sav* missions/missiondebug.sav*
APP_PID=""
REFUSING=""
# A program still running when the test ends is stopped while its display is
# still there: its own shut-down on the signal speaks to the display, and
# with the display gone it may hang.  One that does not end is killed.
stop_app() {
  [ -n "$APP_PID" ] || return 0
  kill "$APP_PID" 2>/dev/null
  local waited=0
  while kill -0 "$APP_PID" 2>/dev/null && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -9 "$APP_PID" 2>/dev/null
}
trap 'stop_app; allow_writes; end_progress_watch; cd /; rm -rf "$WORK"' EXIT
# From here on the test's steps are watched.
watch_progress

# refuse_writes DIR: makes the folder refuse every new file and change, as a
# read-only folder does for the player (root passes over permission bits, so
# it is made immutable instead).  Fails when neither works here.
refuse_writes() {
  if [ "$(id -u)" = 0 ]; then chattr +i "$1" 2>/dev/null || return 1; else chmod a-w "$1" || return 1; fi
  REFUSING="$REFUSING $1"
  if touch "$1/.probe" 2>/dev/null; then rm -f "$1/.probe"; allow_writes; return 1; fi
}
# allow_writes: every folder refuse_writes made refusing takes writes again.
allow_writes() {
  local d
  for d in $REFUSING; do chattr -i "$WORK/$d" 2>/dev/null; chmod u+w "$WORK/$d" 2>/dev/null; done
  REFUSING=""
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
    wait "$APP_PID"
    echo "--- the program had ended, exit status $?" >&2
  fi
  if [ -s app.out ]; then echo "--- its output:" >&2; tail -n 40 app.out >&2; fi
  if [ -f dordebug.txt ]; then echo "--- dordebug.txt:" >&2; cat dordebug.txt >&2; fi
  exit 1
}

# start EXE: runs an executable from the game folder in the background.
# With E2E_RELATIVE_POINTER=1 in the environment the mouse driver takes
# every motion as a distance while a box holds the pointer
# (tests/support/relative_pointer.c): a test passes either way.
start() {
  if [ -n "${E2E_RELATIVE_POINTER:-}" ]; then
    LD_PRELOAD="$BUILD_DIR/tests/librelative_pointer.so" "$@" >app.out 2>&1 &
  else
    "$@" >app.out 2>&1 &
  fi
  APP_PID=$!
  mark "started $*"
}

# wait_until SECONDS COMMAND...: polls until the command succeeds, and
# fails once a look begun after SECONDS has failed too.  On a busy machine a
# single look (a frame read and judged) may take many seconds: without that
# last look a slow first one would use up the time alone, and what came a
# moment after it would never be seen.
wait_until() {
  local limit=$1; shift
  local end=$((SECONDS + limit)) late=0
  until "$@"; do
    [ $late = 1 ] && return 1
    [ $SECONDS -ge $end ] && late=1
    sleep 0.05
  done
  mark "$*"
}

app_running() { kill -0 "$APP_PID" 2>/dev/null; }
app_stopped() { ! kill -0 "$APP_PID" 2>/dev/null; }

# no_window NAME: no window of that name, shown or not, is on the display.
no_window() { ! xdotool search --name "^$1\$" >/dev/null 2>&1; }

# wait_exit SECONDS: waits for the application to end and sets RC to its exit
# status, then for its windows to leave the display.  The X server lets go
# of an ended program's windows a while after it ends (on a busy machine,
# seconds): a program started next must not be taken for the one before,
# whose last frame its window may still show.
wait_exit() {
  wait_until "$1" app_stopped || fail "the program did not end"
  wait "$APP_PID"
  RC=$?
  APP_PID=""
  wait_until 30 no_window Dorvane || fail "the ended program's window stayed on the display"
}

log_has() { [ -f dordebug.txt ] && grep -qxF -- "$1" dordebug.txt; }
log_has_part() { [ -f dordebug.txt ] && grep -qF -- "$1" dordebug.txt; }

# window_id NAME: the id of the visible window with that name, once it exists.
find_window() { WID=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1); [ -n "$WID" ]; }
window_id() {
  wait_until 30 find_window "$1" || fail "no window named $1"
  xdotool mousemove --window "$WID" 320 240
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  echo "$WID"
}

# This line is logged just before the main loop starts; the first frame may
# not be on the screen yet.
wait_for_loop() {
  wait_until 30 log_has "Finished doing the initial setup and loading, going into the actual game..." ||
    fail "the program never reached its main loop"
}

# The lines the normal shut-down logs, the last lines of the log of a game
# that ended through it with sound on.
SHUT_DOWN_LINES='Unloading sound...
Game over, saving settings...
Unloading the bitmaps...
deleting characters
done deleting characters
Finished unloading everything, exiting...
Done.'

# quit_with_ctrl_b WID: holds Left Ctrl+B until the program ends.
quit_with_ctrl_b() {
  xdotool keydown --window "$1" Control_L b
  wait_until 30 app_stopped
  xdotool keyup Control_L b 2>/dev/null || true
}

# pixel FILE X Y: the colour of one pixel as "r,g,b".
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# mean FILE X Y W H: the mean brightness of a box of a frame, 0-255.
mean() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:int(255*mean)]' info:; }
# differs A B: the two pictures are not the same.
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
# differs_in A B X Y W H: the two frames differ inside the box.
differs_in() {
  convert "$1" -crop "$5x$6+$3+$4" +repage a_box.png && convert "$2" -crop "$5x$6+$3+$4" +repage b_box.png &&
    differs a_box.png b_box.png
}
# white_share FILE X Y W H: how much of a box is pure white, in thousandths.
white_share() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx '(r>0.98&&g>0.98&&b>0.98)?1:0' -format '%[fx:int(1000*mean)]' info:
}
# drawn FILE: a screen changes over in one tick that may show nothing, and a
# frame kept to compare against must not be that black one.
drawn() { [ "$(convert "$1" -format '%[fx:mean>0.02?1:0]' info:)" = 1 ]; }

# Frames taken by shot are also kept in $KEEP_SHOTS when it is set.
SHOTS=${KEEP_SHOTS:-}

# aim X Y: the system pointer to (X, Y) of the window "$wid".  The game's
# own pointer follows it there, except after the game has placed or limited
# its pointer: see settle_pointer.
aim() { xdotool mousemove --window "$wid" "$1" "$2"; }

# hover_until SECONDS X Y COMMAND...: keeps the pointer on (X, Y) of the window
# "$wid" until the command succeeds.  The pointer is nudged by a pixel on every
# poll, so a motion event the game missed is sent again.  As with wait_until,
# a look begun after SECONDS has the last word.
hover_until() {
  local limit=$1 x=$2 y=$3; shift 3
  local end=$((SECONDS + limit)) nudge=0 late=0
  aim "$x" "$y"
  until "$@"; do
    [ $late = 1 ] && return 1
    [ $SECONDS -ge $end ] && late=1
    sleep 0.05
    nudge=$((1 - nudge))
    aim $((x + nudge)) "$y"
  done
  mark "$*"
}

# press_here [BUTTON]: a press held across several ticks where the pointer
# is, then released: a click as the game sees it (it samples the buttons once
# a tick).
press_here() {
  xdotool mousedown --window "$wid" "${1:-1}"
  sleep 0.25
  xdotool mouseup --window "$wid" "${1:-1}"
}

# press X Y [BUTTON]: the system pointer to (X, Y), then a click there.  The
# pause before the press only orders the two; what counts is where the game
# has its pointer when the press comes, which the motion before it sets.
press() {
  aim "$1" "$2"
  sleep 0.1
  press_here "${3:-}"
}

# press_until SECONDS X Y COMMAND...: presses at (X, Y) until the command
# succeeds, for at most SECONDS.  After each press the command is polled for
# ten seconds before the press is given again: a screen still coming up may
# miss a press, but one given again before the first has shown its effect
# would act twice (a second "Next" goes on a screen further).  PRESS_WITH
# may name another way to press, a function taking X Y.
press_until() {
  local limit=$1 x=$2 y=$3; shift 3
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    "${PRESS_WITH:-press}" "$x" "$y"
    wait_until 10 "$@" && return 0
  done
  mark "$*"
}

# pointer_seen [FILE]: finds the game's own pointer as the window "$wid"
# shows it now (or in the frame FILE).  Sets AX AY (its hot spot, the
# pictures' top-left corner, in window pixels), ALX ALY (the same in logical
# pixels), APIC (0-3 the animated arrow's picture, -1 the arrow when the
# frame does not tell which, 4 the attack cursor) and AW AH (the window's
# size).  Fails when no pointer is drawn, and for one at the window's right
# or bottom edge, too little of which shows to be told from the background.
pointer_seen() {
  local r
  AX="" AY="" ALX="" ALY="" APIC="" AW="" AH=""
  if [ $# = 1 ]; then
    r=$("$BUILD_DIR/tests/find_arrow" data/dorvane.dat "$1" 2>/dev/null) || return 1
  else
    r=$("$BUILD_DIR/tests/find_arrow" data/dorvane.dat --window "$wid" 2>/dev/null) || return 1
  fi
  read -r AX AY ALX ALY APIC AW AH <<<"$r"
}
pointer_moved_from() { ! pointer_seen || [ "$ALX $ALY" != "$1" ]; }

# ticks_seen N [COMMAND...]: waits until the game has run at least 5 (N - 1)
# + 1 ticks, told by its animated arrow in the window "$wid" turning over N
# pictures (each shows for five ticks), with COMMAND, when given, holding
# before, after, and every ten seconds between.  The arrow is watched by one
# process that reads the window many times a second (find_arrow --turns):
# a script's own looks may come seconds apart on a busy machine, each
# perhaps finding the arrow back at the picture it showed before.  Fails
# when the command fails or the arrow has not turned over N pictures within
# two minutes.
ticks_seen() {
  local n=$1 turned=0 seen end=$((SECONDS + 120)); shift
  while :; do
    if [ $# -gt 0 ]; then "$@" || return 1; fi
    [ $turned -ge "$n" ] && { mark "$n pictures of the arrow${1:+ with $*}"; return 0; }
    [ $SECONDS -ge $end ] && return 1
    seen=$("$BUILD_DIR/tests/find_arrow" data/dorvane.dat --window "$wid" --turns $((n - turned)) 10 2>/dev/null)
    turned=$((turned + ${seen:-0}))
  done
}

# move_by DX DY: the system pointer moved by (DX, DY), in steps of at most 24
# pixels, each a motion of its own: a driver that takes motions as distances
# warps the system pointer back to the window's middle between them, so it
# never leaves the window on the way.
move_by() {
  local dx=$1 dy=$2 n i x=0 y=0 nx ny steps=()
  n=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 24 + 1))
  for ((i = 1; i <= n; i++)); do
    nx=$((dx * i / n)) ny=$((dy * i / n))
    steps+=(mousemove_relative -- $((nx - x)) $((ny - y)) sleep 0.02)
    x=$nx y=$ny
  done
  xdotool "${steps[@]}"
}

# settle_pointer X Y: moves the system pointer until the game draws its own
# pointer with the hot spot on (X, Y) of the window "$wid", in window pixels
# as aim and press take them (in a window larger than the 640 x 480 logical
# screen: on the logical pixel that window pixel shows).  A press after a
# screen that places or limits the pointer comes after it: the driver may
# then take the next motion as a distance from where the system pointer was,
# or every motion while a box is open, so an absolute move lands somewhere
# else than aimed.  The loop goes by the frames alone: each round moves the
# system pointer by what is left and waits until the drawn pointer has
# moved; one that does not move (the system pointer held at an edge while
# the box holds the game's pointer) is met by a jump of the system pointer
# to (X, Y).  A pointer not in the frame is nudged up and left, out of the
# window's right and bottom edges.  Fails when the pointer is not there in
# a look begun after two minutes.
settle_pointer() {
  local x=$1 y=$2 end=$((SECONDS + 120)) late=0 from WINDOW=""
  until pointer_seen && [ "$ALX" = $((x * 640 / AW)) ] && [ "$ALY" = $((y * 480 / AH)) ]; do
    [ $late = 1 ] && return 1
    [ $SECONDS -ge $end ] && late=1
    if [ -z "$AX" ]; then
      eval "$(xdotool getmouselocation --shell 2>/dev/null | grep '^WINDOW=')"
      if [ "$WINDOW" = "$wid" ]; then move_by -16 -16; else aim "$x" "$y"; fi
      sleep 0.1
      continue
    fi
    from="$ALX $ALY"
    move_by $((x - AX)) $((y - AY))
    wait_until 10 pointer_moved_from "$from" || aim "$x" "$y"
  done
  mark "the pointer settled at ($x, $y)"
}

# press_settled X Y [BUTTON]: settle_pointer, then a click where the pointer
# has come to rest.
press_settled() {
  settle_pointer "$1" "$2" || fail "the game's pointer never came to ($1, $2): it is drawn at (${AX:-nowhere} ${AY:-})"
  press_here "${3:-}"
}

# screen_shot FILE: the window's area as the screen shows it, read from the
# root window.  The modal text box paints the screen itself while it waits
# for keys, and only a read of the whole screen sees it.
screen_shot() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$1"
}

# The game writes screenshot.png beside and renames it into place, so a file
# that is there is whole once it reads as a picture.
whole_png() { convert screenshot.png -format '%w' info: >/dev/null 2>&1; }

# shot FILE: the frame in the window "$wid", read from the X server, kept as
# FILE.  Unlike F12, which holds the game's loop while it saves, this leaves
# the game running, so input given next is never lost in a stall.
shot() {
  local tries=0
  # A window that goes while it is read can leave import waiting for ever.
  until timeout 20 import -window "$wid" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -ge 50 ] && fail "the window could not be read"
    sleep 0.1
  done
  mark "frame $1"
  if [ -n "$SHOTS" ]; then mkdir -p "$SHOTS" && cp "$1" "$SHOTS/"; fi
}

# The main menu is up once its picture covers the black the intro leaves at
# the bottom of the screen.
menu_up() { shot menu.png && [ "$(pixel menu.png 320 470)" != "0,0,0" ]; }
# to_main_menu: the game started and on its main menu, drawn in menu.png
# (sets wid).
to_main_menu() {
  start ./dorvane
  wid=$(window_id Dorvane)
  wait_for_loop
  aim 600 20
  wait_until 60 menu_up || fail "the main menu never showed"
  main_menu_drawn() { shot menu.png && drawn menu.png; }
  wait_until 30 main_menu_drawn || fail "the main menu was never drawn"
}

# The load-game screen.  A button brightens in the frame after a tick that
# found the pointer over it; the screen is told by the button a row below
# (X, Y) being idle grey, as no bright pixel of the intro or the menu is.
load_red() { pixel lit.png "$1" "$2" | cut -d, -f1; }
on_load_screen() { local r; r=$(load_red "$1" $(($2 + 35))); [ "$r" -gt 90 ] && [ "$r" -lt 135 ]; }
lit() { shot lit.png; on_load_screen "$1" "$2" && [ "$(load_red "$1" "$2")" -gt 150 ]; }
idle() { shot lit.png; on_load_screen "$1" "$2" && [ "$(load_red "$1" "$2")" -lt 135 ]; }
load_screen_up() { shot lit.png && on_load_screen 380 84; }
# open_load_screen: from the main menu, "Load Game" pressed until the
# load-game screen shows.  The way back from play comes out of the general
# menu, which held the pointer in its box: the pointer is settled first.
open_load_screen() {
  wait_until 60 menu_up || fail "the main menu never showed"
  settle_pointer 400 170 || fail "the pointer never came to \"Load Game\""
  press_until 60 400 170 load_screen_up || fail "the load-game screen never showed"
}
