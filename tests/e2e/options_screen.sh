# The options screen in a real window: a click on "Particles: ON" turns the
# particles off, holding the effect volume's "<" lowers it tick by tick, and
# both are in dorvane.ini after quitting with Left Ctrl+B.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

start "$BUILD_DIR/tests/options_harness"
wid=$(window_id Dorvane)
wait_for_loop

# crop NAME X Y W H: the window's area as shown now, in NAME.png.
crop() { import -window "$wid" -crop "$4x$5+$2+$3" +repage "$1.png" 2>/dev/null; }
# differs A B: the two crops are not the same picture.
differs() { [ "$(compare -metric AE "$1.png" "$2.png" null: 2>&1)" != 0 ]; }
# changes_from NAME X Y W H: waits until the area no longer looks like NAME.png.
changed() {
  local base=$1; shift
  crop now "$@" && differs now "$base"
}
changes_from() { wait_until 30 changed "$@"; }
# The loop shows the screen once the "Back" button has been drawn over the black start frame.
screen_up() { crop back 10 455 101 21 && [ "$(convert back.png -format '%[fx:mean>0.1?1:0]' info:)" = 1 ]; }

xdotool mousemove --window "$wid" 600 200
wait_until 30 screen_up || fail "the options screen never showed"
crop idle 270 250 101 21

# Over the button it brightens; held, its caption sinks; released, it says OFF.
hover_until 30 320 260 changed idle 270 250 101 21 || fail "the particles button did not light up under the pointer"
crop over 270 250 101 21
xdotool mousedown --window "$wid" 1
changes_from over 270 250 101 21 || fail "the press on the particles button was not seen"
crop held 270 250 101 21
xdotool mouseup --window "$wid" 1
changes_from held 270 250 101 21 || fail "the particles button did not change after the release"
crop after 270 250 101 21
differs after over || fail "the particles button looks as before the click"

# Hold "<" of the effect volume: it goes down tick after tick, 75 to 74 to 73,
# as the harness logs, and the number on the screen changes.
crop vol0 230 20 40 20
crop arrow 190 20 30 20
hover_until 30 205 30 changed arrow 190 20 30 20 || fail "the effect volume's < did not light up under the pointer"
xdotool mousedown --window "$wid" 1
wait_until 30 log_has "options: effect volume 74" || fail "the effect volume did not change while held"
wait_until 30 log_has "options: effect volume 73" || fail "the effect volume changed only once while held"
xdotool mouseup --window "$wid" 1
changes_from vol0 230 20 40 20 || fail "the effect volume's number did not change on the screen"
xdotool mousemove --window "$wid" 600 200

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"

grep -qxF "particles 0" dorvane.ini || fail "particles not turned off in dorvane.ini: $(cat dorvane.ini)"
vol=$(awk '$1 == "SFXVolume" { print $2 }' dorvane.ini)
[ -n "$vol" ] && [ "$vol" -lt 74 ] && [ "$vol" -ge 0 ] || fail "SFXVolume is '$vol', expected below 74"
for kept in "MusicVolume 100" "fullscreen 0" "maporder 0" "windowedres 0" "scrolldivider 4" "battleanimation 1" "MouseSpeed 2"; do
  grep -qxF "$kept" dorvane.ini || fail "'$kept' changed: $(cat dorvane.ini)"
done
echo "ok"
