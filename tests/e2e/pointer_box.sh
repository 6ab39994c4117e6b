# A box that holds the pointer, in a window of the size given (640x480 or
# 800x600), the arrow read from the frames the game shows.  With the general
# menu open, the hand goes 200 pixels past the box's bottom edge and comes 20
# back: the arrow comes back with it at once.  In the save dialog, each move
# of the hand moves the arrow by as much from where the dialog placed it,
# held inside the box, and a move back from past its left edge again moves
# the arrow at once.  All moves are the hand's own (relative).  While the
# hand pushes past an edge the hidden system pointer is the game's business;
# once the hand rests with the arrow on the edge the game puts it under the
# arrow, and each next move is made after that, as a hand that stopped there.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy

case "${1:-}" in
  640x480) res=0 W=640 H=480 ;;
  800x600) res=1 W=800 H=600 ;;
  *) fail "pointer_box.sh 640x480|800x600, not '${1:-}'" ;;
esac
printf 'MouseSpeed 2\nSFXVolume 75\nMusicVolume 100\nfullscreen 0\nparticles 1\nmaporder 0\nwindowedres %s\nscrolldivider 4\nAIscrolldivider 4\nbattleanimation 1\n' \
  "$res" >dorvane.ini

# Window pixels and logical ones: the first and the last window pixel of a
# logical one, and the logical pixel a window pixel shows.
wx() { echo $((($1 * W + 639) / 640)); }
wy() { echo $((($1 * H + 479) / 480)); }
wx_last() { echo $(($(wx $(($1 + 1))) - 1)); }
wy_last() { echo $(($(wy $(($1 + 1))) - 1)); }
lx() { echo $(($1 * 640 / W)); }
ly() { echo $(($1 * 480 / H)); }
# The window pixel where the arrow is drawn while it is at window pixel X (Y):
# it is drawn at its logical pixel.
drawn_x() { wx "$(lx "$1")"; }
drawn_y() { wy "$(ly "$1")"; }
clamp() { local v=$1; [ "$v" -lt "$2" ] && v=$2; [ "$v" -gt "$3" ] && v=$3; echo "$v"; }

last_play() { grep '^play: ' dordebug.txt 2>/dev/null | tail -n1; }
at_state() { [ "$(last_play)" = "play: state $1 turn $2" ]; }
wait_state() { wait_until 60 at_state "$1" "$2" || fail "never reached state $1 of side $2 (last: $(last_play))"; }
# The system pointer at window pixel (X, Y): the window stands at the
# display's top-left corner.
sys_at() { [ "$(xdotool getmouselocation | cut -d' ' -f1,2)" = "x:$1 y:$2" ]; }
# sys_near X Y: the system pointer within a pixel of window pixel (X, Y);
# SX SY hold where it is.
sys_near() {
  local at
  at=$(xdotool getmouselocation --shell | grep -E '^[XY]=' | cut -d= -f2 | tr '\n' ' ')
  read -r SX SY <<<"$at"
  [ -n "$SX" ] && [ -n "$SY" ] && near1 "$SX" "$1" && near1 "$SY" "$2"
}
near1() { local d=$(($1 - $2)); [ "${d#-}" -le 1 ]; }
# let_go X Y: waits until the game has let the driver go and put the system
# pointer under the arrow at window pixel (X, Y), as it does once the hand has
# rested a fifth of a second with the arrow on a box's edge.  A motion the
# hand makes in the very poll it is let go is overtaken by that placement, so
# the next move waits for it.
let_go() {
  wait_until 30 sys_near "$1" "$2" ||
    fail "with the arrow resting at $1 $2 on the box's edge the system pointer stayed at ${SX:-?} ${SY:-?}:" \
      "a hand moving back would move nothing until it was back in the box"
}
hand() { xdotool mousemove_relative -- "$1" "$2"; }

# tip FRAME REFERENCE X Y WIDTH HEIGHT: the top-left corner ("x y", window
# pixels) of what differs between the frame and a reference without the
# arrow inside the area given; the arrow's tip is its top-left corner.
tip() {
  local box
  box=$(convert "$1" "$2" -compose difference -composite -crop "$5x$6+$3+$4" +repage \
    -colorspace gray -threshold 12% -format '%@' info: 2>/dev/null) || return 1
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[2]}" -gt 0 ] || return 1
  echo "$(($3 + BASH_REMATCH[3])) $(($4 + BASH_REMATCH[4]))"
}
# arrow_at X Y REFERENCE AREA...: polls frames until the arrow's tip is drawn
# within four pixels of window pixel (X, Y) (over black only its light inside
# shows, which starts a pixel right and three down); TIP holds the last tip
# found.
TIP="none"
near() { local d=$(($1 - $2)); [ "${d#-}" -le 4 ]; }
tip_near() {
  shot now.png || return 1
  TIP=$(tip now.png "$3" "$4" "$5" "$6" "$7") || { TIP="none"; return 1; }
  near "${TIP% *}" "$1" && near "${TIP#* }" "$2"
}
arrow_at() { wait_until 20 tip_near "$@"; }

start "$BUILD_DIR/tests/play_harness"
wid=$(window_id Dorvane)
wait_for_loop
wait_until 60 log_has "play harness: match set up" || fail "the harness set no match up"
wait_state 0 0
# The turn start puts the pointer in the middle of the screen.
wait_until 30 sys_at "$(wx 320)" "$(wy 240)" || fail "the pointer never went to the middle of the window"

# --- The general menu: placed at (570, 15), held in (500, 0)-(639, 152) -----

press_here 3
wait_state 6 0
general_menu_up() { shot menu.png && [ "$(pixel menu.png "$(wx 600)" "$(wy 40)")" != "0,0,0" ]; }
wait_until 30 general_menu_up || fail "the general menu was never drawn"
# Down the box's left edge no entry lights under the arrow, and outside the
# 12 x 10 map the screen is black: the area differs from this first frame,
# with the arrow still at its placed spot, only where the arrow is drawn.
cp menu.png menu_ref.png
left=$(wx 500) bottom=$(wy_last 152)
area=("$(wx 494)" "$(wy 90)" "$(($(wx 532) - $(wx 494)))" "$(($(wy 200) - $(wy 90)))")
px=$(wx 570) py=$(wy 15)
# The system pointer follows the placement a moment later; a motion made
# before that would be measured from where it was.
wait_until 30 sys_at "$px" "$py" || fail "the pointer never went to the menu's first entry"

# 30 pixels left of the box and 200 below it: the arrow waits in the corner.
hand $((left - 30 - px)) $((bottom + 200 - py))
arrow_at "$(drawn_x "$left")" "$(drawn_y "$bottom")" menu_ref.png "${area[@]}" ||
  fail "the arrow never came to the box's bottom-left corner (tip at $TIP)"
[ -n "$SHOTS" ] && cp now.png "$SHOTS/pointer_box_${1}_menu_edge.png"
# One step of 20 back towards the box, once the hand has rested there.
let_go "$left" "$bottom"
hand 0 -20
arrow_at "$(drawn_x "$left")" "$(drawn_y $((bottom - 20)))" menu_ref.png "${area[@]}" ||
  fail "a 20-pixel step back from 200 past the menu's edge left the arrow where it was (tip at $TIP," \
    "expected $(drawn_x "$left") $(drawn_y $((bottom - 20))))"
[ -n "$SHOTS" ] && cp now.png "$SHOTS/pointer_box_${1}_menu_back.png"
let_go "$left" $((bottom - 20))

# --- The save dialog: placed at (320, 245), held in (239, 84)-(401, 391) ----

# "Save Game", the third entry, from where the arrow now is.
hand $((px - left)) $(($(wy 76) - (bottom - 20)))
press_here 1
wait_state 5 0
dialog_up() { shot dialog.png && [ "$(pixel dialog.png "$(wx 245)" "$(wy 350)")" != "0,0,0" ]; }
wait_until 30 dialog_up || fail "the save dialog was never drawn"
cp dialog.png dialog_ref.png
x1=$(wx 239) x2=$(wx_last 401) y1=$(wy 84) y2=$(wy_last 391)
px=$(wx 320) py=$(wy 245)
wait_until 30 sys_at "$px" "$py" || fail "the pointer never went to the middle of the save dialog"
# Left of the slots (x 250 on, and a pixel more where a larger window blurs
# their edge), where nothing lights under the arrow; the placed arrow is far
# to the right of it.
area=("$(wx 232)" "$(wy 250)" "$(($(wx 249) - $(wx 232)))" "$(($(wy 345) - $(wy 250)))")

# Each move, and where it takes the arrow from the one before, held in the box.
ax=$px ay=$py
for move in "$(($(wx 243) - px)) 30" "-100 20" "8 10"; do
  read -r dx dy <<<"$move"
  ax=$(clamp $((ax + dx)) "$x1" "$x2") ay=$(clamp $((ay + dy)) "$y1" "$y2")
  hand "$dx" "$dy"
  arrow_at "$(drawn_x "$ax")" "$(drawn_y "$ay")" dialog_ref.png "${area[@]}" ||
    fail "after a move of ($dx, $dy) in the save dialog the arrow's tip is at $TIP," \
      "expected $(drawn_x "$ax") $(drawn_y "$ay")"
  if [ "$ax" = "$x1" ] || [ "$ax" = "$x2" ] || [ "$ay" = "$y1" ] || [ "$ay" = "$y2" ]; then let_go "$ax" "$ay"; fi
done
[ -n "$SHOTS" ] && cp now.png "$SHOTS/pointer_box_${1}_dialog.png"

quit_with_ctrl_b "$wid"
wait_exit 30
[ "$RC" = 0 ] || fail "exit status $RC, expected 0"
echo "ok"
