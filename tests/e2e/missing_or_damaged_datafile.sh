# Without its art datafile, its font or its roster, or with a damaged one, the
# game ends start-up with status 1 and says why as the last line of its log,
# on standard error and in its window until a key is pressed; the settings
# stay as they were.
#
# The runs with a window are the program started by tests/startup_harness,
# whose failure screen waits an hour for someone rather than the game's
# minute: on a busy machine this script's first look at the screen may come
# later than that minute.
source "$E2E_LIB"

printf 'MouseSpeed 3\nSFXVolume 40\n' >dorvane.ini
cp data/dorvane.dat dorvane.dat.good
cp data/players.dat players.dat.good

# failure_shown: the frame in the window, kept as failure.png, shows the
# failure screen: the red heading at the top and the reason's white ink
# below it.  True at once when the program has ended: there is nothing more
# to wait for (and the window of a program gone cannot be read).
failure_shown() {
  app_stopped && return 0
  timeout 20 import -window "$wid" failure.png 2>/dev/null &&
    [ "$(convert failure.png -crop 600x30+20+10 +repage -fuzz 10% -fill black +opaque 'rgb(255,96,96)' \
      -format '%[fx:maxima.r>0.5?1:0]' info:)" = 1 ] &&
    [ "$(convert failure.png -crop 600x380+20+50 +repage -fill black +opaque white -format '%[fx:maxima.r>0.5?1:0]' info:)" = 1 ]
}
# reason_ink: the reason's white pixels of failure.png, trimmed to their box, as reason.png.
reason_ink() { convert failure.png -fill black +opaque white -trim reason.png; }

# expect_refusal WHAT PREFIX [click]: the run just started shows its failure
# in the window, ends with status 1 once a key is pressed (or the window
# clicked), and logs PREFIX... last.
expect_refusal() {
  wid=$(window_id Dorvane) && [ -n "$wid" ] || fail "$1: no window"
  wait_until 60 failure_shown || fail "$1: the window never showed the failure"
  app_running || fail "$1: the program ended without showing why in its window"
  # Once in a while the X server refuses the window's id to an event sent
  # to it (BadWindow on a busy display, the window still listed): nothing
  # reached the program, so the key or click goes the way a player's does,
  # through the server's input to the window under the pointer.
  if ! dismiss "$wid" "${3:-}"; then
    echo "$1: the window refused the event sent to it; pressed through the server's input" >&2
    xdotool mousemove --window "$wid" 320 240 2>/dev/null
    dismiss "" "${3:-}" || fail "$1: no key or click could be given to the window"
  fi
  expect_end "$@"
}
# dismiss WID [click]: a key (or a click) sent to the window, or with no
# WID given through the server's input; fails when the X server took none.
dismiss() {
  local to=()
  [ -n "$1" ] && to=(--window "$1")
  if [ "${2:-}" = click ]; then
    xdotool mousedown "${to[@]}" 1 || return 1
    sleep 0.1
    xdotool mouseup "${to[@]}" 1 2>/dev/null
    return 0
  fi
  xdotool key "${to[@]}" space
}

# expect_end WHAT PREFIX: the run ends with status 1 and the line PREFIX...
# last in its log and on standard error, the settings left as they were.
# Well within the hour the failure screen waits for someone by itself.
expect_end() {
  wait_exit 30; rc=$RC
  [ "$rc" = 1 ] || fail "exit status $rc with $1, expected 1"
  case "$(tail -n1 dordebug.txt)" in
    "$2"*) ;;
    *) fail "$1: last log line: $(tail -n1 dordebug.txt)" ;;
  esac
  grep -qF "dorvane: $(tail -n1 dordebug.txt)" app.out || fail "$1: standard error says: $(cat app.out)"
  [ "$(cat dorvane.ini)" = "$(printf 'MouseSpeed 3\nSFXVolume 40')" ] || fail "$1: dorvane.ini was changed"
}

# Without a display no window opens to say it in: standard error says it.
start env -u DISPLAY ./dorvane
expect_end "no display" "Couldn't set up the program for some reason."

rm data/dorvane.dat
start "$BUILD_DIR/tests/startup_harness"
expect_refusal "no data/dorvane.dat" "Unable to load data/dorvane.dat"

for cut in 7 1000 50000; do
  head -c $cut dorvane.dat.good >data/dorvane.dat
  start "$BUILD_DIR/tests/startup_harness"
  expect_refusal "data/dorvane.dat cut at $cut bytes" "Unable to load data/dorvane.dat"
done

# Datafiles that once made the library's loader free twice or read past its end.
for bad in datafile-rle-pal-double-free datafile-font-double-free datafile-rle-out-of-bounds; do
  cp "$SOURCE_DIR/tests/fixtures/damaged/$bad.dat" data/dorvane.dat
  start "$BUILD_DIR/tests/startup_harness"
  expect_refusal "$bad" "Unable to load data/dorvane.dat: an object of type"
  # Wider than the window in the game's large font: it takes two lines, and
  # none runs into the margin on the right.
  reason_ink
  read -r w h x y <<<"$(identify -format '%w %h %X %Y' reason.png | tr -d '+')"
  [ $((x + w)) -le 620 ] || fail "$bad: the reason runs to x $((x + w)), past the margin"
  [ "$h" -gt 30 ] || fail "$bad: the reason stands on one line $h pixels high"
done
cp dorvane.dat.good data/dorvane.dat

# Without its font the game shows the reason in Allegro's built-in font at
# twice its size, pixel for pixel as Allegro draws it.
mv data/rock.ttf rock.ttf.good
for font in missing damaged; do
  [ $font = damaged ] && head -c 1000 rock.ttf.good >data/rock.ttf
  start "$BUILD_DIR/tests/startup_harness"
  expect_refusal "a $font data/rock.ttf" "Unable to load data/rock.ttf" $([ $font = damaged ] && echo click)
  "$BUILD_DIR/tests/builtin_text" 2 "Unable to load data/rock.ttf" reference.bmp || fail "no reference drawn"
  convert reference.bmp -fill black +opaque white -trim +repage reference.png
  reason_ink
  convert reason.png +repage reason0.png
  differ=$(compare -metric AE reason0.png reference.png null: 2>&1)
  [ "$differ" = 0 ] || fail "a $font font: the reason differs from Allegro's drawing of it ($differ)"
done
mv rock.ttf.good data/rock.ttf

rm data/players.dat
start "$BUILD_DIR/tests/startup_harness"
expect_refusal "no data/players.dat" "Unable to load data/players.dat or data/missionplayers.dat"
: >data/players.dat
start "$BUILD_DIR/tests/startup_harness"
expect_refusal "an empty data/players.dat" "Unable to load data/players.dat or data/missionplayers.dat"
grep -qxF "Couldn't load data/players.dat: the file is empty" dordebug.txt || fail "the log does not say the roster is empty"
echo "ok"
