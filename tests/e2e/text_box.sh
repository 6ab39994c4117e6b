# The modal text box in a real window: keys typed with xdotool reach the box
# under its rules (printable ASCII only, Backspace, Enter, Esc, spaces, the
# length limit, keys without a character, control characters and letters
# beyond ASCII), the box is drawn over the last frame, and the ticks spent in
# it are dropped.
source "$E2E_LIB"

# The box at (220, 200), 200 x 40 is open once it is painted: black inside,
# over the harness's dark blue frame.
box_shown() {
  shot open.png 2>/dev/null &&
    [ "$(pixel open.png 400 230)" = "0,0,0" ] &&
    [ "$(pixel open.png 100 400)" = "0,0,96" ]
}

# open_box ARGS...: starts the harness and waits until its box is on screen.
open_box() {
  rm -f dordebug.txt textbox_result.txt textbox_counter.txt textbox_esc.txt
  start "$BUILD_DIR/tests/textbox_harness" "$@"
  wid=$(window_id Dorvane)
  wait_until 30 log_has "textbox harness: opening the box" || fail "the harness never opened the box"
  wait_until 30 box_shown || fail "the box never appeared"
}

# finish EXPECTED: waits for the program to end and compares what the box returned.
finish() {
  wait_exit 30; rc=$RC
  [ "$rc" = 0 ] || fail "exit status $rc"
  [ -f textbox_result.txt ] || fail "no textbox_result.txt"
  printf '%s' "$1" >expected.txt
  cmp -s expected.txt textbox_result.txt ||
    fail "the box returned '$(od -c textbox_result.txt | head -n2)', expected '$(od -c expected.txt | head -n2)'"
  # Seconds passed in the box; without the reset the loop would owe them as ticks.
  left=$(cat textbox_counter.txt)
  [ "$left" -le 1 ] || fail "$left ticks left pending after the box"
}

# 1. Length 15, no spaces, a prompt.  Enter on the empty box keeps it open,
# Space and an arrow key change nothing, the 16th letter is ignored and
# Backspace then takes the 15th, the keypad's Enter (character 13) is no
# printable character and changes nothing, and the main Enter finishes.
open_box 15 0 "" "Save name:"
xdotool key --delay 80 Return space Left
xdotool type --delay 60 abcdefghijklmnop
xdotool key --delay 80 BackSpace KP_Enter
shot typed1.png
xdotool key --delay 80 Return
finish "abcdefghijklmn"

# 2. Spaces allowed, a starting text shown and shortened with Backspace, no
# prompt; Tab gives a control character, which is not taken.
open_box 20 1 "Old Name"
xdotool key --delay 80 BackSpace BackSpace BackSpace
xdotool type --delay 60 " x y"
# The text line is the first line of a box without a prompt: white ink in it.
inked() {
  shot typed2.png &&
    [ "$(convert typed2.png -crop 190x16+222+202 +repage -fill black +opaque white -format '%[fx:mean>0?1:0]' info:)" = 1 ]
}
wait_until 30 inked || fail "no text drawn in the box"
xdotool key --delay 80 Tab Return
finish "Old N x y"

# 3. Esc cancels whatever was typed.  The box returns only once the key is up,
# so the caller never sees the Esc as a press of its own: the harness records
# the key as it was when the box returned.
open_box 15 0 "abc" "Name:"
xdotool type --delay 60 def
# The pause only holds the key across a poll of the keyboard.
xdotool keydown --window "$wid" Escape
sleep 0.2
xdotool keyup --window "$wid" Escape
finish "_CANCEL_"
[ "$(cat textbox_esc.txt)" = up ] || fail "Esc was still down when the box returned"

# 4. What would break a file name or a line of a roster file stays out: Ctrl+J
# (a line end), Ctrl+A, and letters beyond ASCII, whose low byte would
# stand for another letter.  The ASCII around them is kept.
open_box 20 1 "" "Player Name:"
xdotool type --delay 80 "a"
xdotool key --delay 80 ctrl+j ctrl+a
xdotool type --delay 80 "€b"
xdotool type --delay 80 "é~"
xdotool key --delay 80 Return
finish "ab~"

echo "ok"
