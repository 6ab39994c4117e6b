# Shared helpers of the end-to-end tests.  A test script sources this file
# first; it then runs on an X display of its own (Xvfb) inside a temporary
# copy of the game's folder.
set -u
if [ -z "${E2E_ON_DISPLAY:-}" ]; then
  export E2E_ON_DISPLAY=1
  exec "$SOURCE_DIR/tests/run-in-xvfb.sh" bash "$0" "$@"
fi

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
trap 'if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null; fi; allow_writes; cd /; rm -rf "$WORK"' EXIT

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
start() {
  "$@" >app.out 2>&1 &
  APP_PID=$!
}

# wait_until SECONDS COMMAND...: polls until the command succeeds.
wait_until() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.05
  done
}

app_running() { kill -0 "$APP_PID" 2>/dev/null; }
app_stopped() { ! kill -0 "$APP_PID" 2>/dev/null; }

# wait_exit SECONDS: waits for the application to end and sets RC to its exit status.
wait_exit() {
  wait_until "$1" app_stopped || fail "the program did not end"
  wait "$APP_PID"
  RC=$?
  APP_PID=""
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

# Frames taken by shot are also kept in $KEEP_SHOTS when it is set.
SHOTS=${KEEP_SHOTS:-}

# aim X Y: the pointer to (X, Y) of the window "$wid".
aim() { xdotool mousemove --window "$wid" "$1" "$2"; }

# hover_until SECONDS X Y COMMAND...: keeps the pointer on (X, Y) of the window
# "$wid" until the command succeeds.  The pointer is nudged by a pixel on every
# poll, so a motion event the game missed is sent again.
hover_until() {
  local limit=$1 x=$2 y=$3; shift 3
  local end=$((SECONDS + limit)) nudge=0
  aim "$x" "$y"
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.05
    nudge=$((1 - nudge))
    aim $((x + nudge)) "$y"
  done
}

# press X Y [BUTTON]: a press held across several ticks, then released: a click
# as the game sees it (it samples the buttons once a tick).
press() {
  aim "$1" "$2"
  sleep 0.1
  xdotool mousedown --window "$wid" "${3:-1}"
  sleep 0.25
  xdotool mouseup --window "$wid" "${3:-1}"
}

# The game writes screenshot.png beside and renames it into place, so a file
# that is there is whole once it reads as a picture.
whole_png() { convert screenshot.png -format '%w' info: >/dev/null 2>&1; }

# shot FILE: the frame in the window "$wid", read from the X server, kept as
# FILE.  Unlike F12, which holds the game's loop while it saves, this leaves
# the game running, so input given next is never lost in a stall.
shot() {
  local tries=0
  until import -window "$wid" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -ge 50 ] && fail "the window could not be read"
    sleep 0.1
  done
  if [ -n "$SHOTS" ]; then mkdir -p "$SHOTS" && cp "$1" "$SHOTS/"; fi
}
