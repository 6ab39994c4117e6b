# The mission road through the main menu: "Missions", the second title, its
# map preview, "Start Mission", the briefing's "Start", and play of the mission begins
# with its turn start writing the mission debug save.
source "$E2E_LIB"
export SDL_AUDIODRIVER=dummy
# Freed memory is filled with a pattern, so a picture used after it was freed shows.
export MALLOC_PERTURB_=165

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop

# Each press of the road is given again until the screen it leads to shows.
# The list's first rows hold the titles in white (the intro's white flash is
# white all over).
list_up() { local w; shot missions.png && w=$(white_share missions.png 52 56 180 36) && [ "$w" -gt 5 ] && [ "$w" -lt 500 ]; }
# A chosen title brings its two tabs, "Map Screen" among them, and "Map
# Screen" its map's preview, green land round a river.
tabs_up() { shot title.png && [ "$(mean title.png 495 57 10 6)" -gt 90 ]; }
preview_up() { shot preview.png && [ "$(convert preview.png -crop 80x60+337+147 +repage -format '%[fx:int(255*mean.g)]' info:)" -gt 150 ]; }
started() { log_has "Started mission 1"; }
wait_until 60 menu_up || fail "the main menu never showed"
press_until 60 360 222 list_up || fail "Missions never showed the mission list"
press_until 30 100 74 tabs_up || fail "the second title, \"Hold the Ford\", was never chosen"
# The map preview is on the screen in the tick that starts the mission,
# which makes the minimap anew under the queued preview.
press_until 30 470 67 preview_up || fail "Map Screen never showed the mission's map"
press_until 30 580 465 started || fail "Start Mission never started mission 1"

# The briefing: side 0's officer on its red box at the top left.
briefing_up() {
  shot briefing.png &&
    [ "$(convert briefing.png -crop 70x70+50+60 +repage -format '%[fx:int(255*(mean.r-mean.g))]' info:)" -gt 40 ]
}
wait_until 30 briefing_up || fail "no briefing with side 0's officer"
# The briefing ignores clicks for its first 30 ticks, so "Start" is pressed
# until play has written its debug save at the turn start; a press that
# comes once play has begun lands on the map, after that save.
start_pressed() { press 580 465; wait_until 2 test -s missions/missiondebug.sav; }
wait_until 60 start_pressed || fail "mission play never reached its turn start"
head -n 1 missions/missiondebug.sav | grep -qxF "Debuggery" || fail "the mission debug save has no caption"
tail -n 1 missions/missiondebug.sav | grep -qxF "21" || fail "the debug save does not end in the mission's condition bits"

aim 600 460
map_mean() { convert mission.png -crop 640x300+0+0 +repage -colorspace gray -format '%[fx:int(255*mean)]' info:; }
map_shown() { shot mission.png && [ "$(map_mean)" -gt 20 ]; }
wait_until 30 map_shown || fail "the map area is dark (mean $(map_mean)): the mission does not show its map"
cp mission.png screenshot.png

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
