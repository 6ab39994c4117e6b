# F12 saves the frame on the screen to screenshot.png.
source "$E2E_LIB"

start "$BUILD_DIR/tests/frame_harness"
wid=$(window_id Dorvane)
wait_for_loop
# F12 holds the loop while it is down, so it must come once the known frame is
# on the screen: before the first tick the window shows only black.
known_frame_shown() {
  import -window "$wid" window.png 2>/dev/null && [ "$(pixel window.png 150 125)" = "255,0,0" ]
}
wait_until 30 known_frame_shown || fail "the known frame never reached the window"
rm -f window.png
[ ! -e screenshot.png ] || fail "screenshot.png exists before F12"
xdotool keydown --window "$wid" F12
wait_until 30 test -s screenshot.png || fail "F12 wrote no screenshot.png"
xdotool keyup F12
# Let the last write finish: the file must stop changing and be a whole PNG.
wait_until 30 identify screenshot.png >/dev/null 2>&1 || fail "screenshot.png is not a picture"
size=$(identify -format '%wx%h' screenshot.png)
[ "$size" = 640x480 ] || fail "screenshot is $size"
[ "$(pixel screenshot.png 150 125)" = "255,0,0" ] || fail "inside the red box: $(pixel screenshot.png 150 125)"
[ "$(pixel screenshot.png 99 125)" = "0,0,255" ] || fail "left of the red box: $(pixel screenshot.png 99 125)"
[ "$(pixel screenshot.png 150 151)" = "0,0,255" ] || fail "below the red box: $(pixel screenshot.png 150 151)"
[ "$(pixel screenshot.png 10 400)" = "0,0,255" ] || fail "background: $(pixel screenshot.png 10 400)"
# The text left white ink somewhere in its box.
white=$(convert screenshot.png -crop 200x30+300+300 +repage -fill black +opaque white -format '%[fx:mean>0?1:0]' info:)
[ "$white" = 1 ] || fail "no white text at (300, 300)"
quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc"
echo "ok"
