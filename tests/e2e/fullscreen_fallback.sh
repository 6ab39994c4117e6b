# Full screen cannot open on this display: the game falls back to a window
# and writes 0 for "fullscreen" at exit, so the next run does not try again.
source "$E2E_LIB"

printf 'MouseSpeed 2\nSFXVolume 75\nMusicVolume 100\nfullscreen 1\nparticles 1\nmaporder 0\nwindowedres 0\nscrolldivider 4\nAIscrolldivider 2\nbattleanimation 1\n' >dorvane.ini
start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
log_has "Couldn't start using fullscreen!  Switching to windowed." || fail "no full-screen fall-back line"
size=$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
[ "$size" = 640x480 ] || fail "the window is $size, expected 640x480"
quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc"
grep -qx 'fullscreen 0' dorvane.ini || fail "dorvane.ini: $(cat dorvane.ini)"
echo "ok"
