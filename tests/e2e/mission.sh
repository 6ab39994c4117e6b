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

started() { log_has "Started mission 1"; }

# Until the intro has handed over to the main menu the clicks land nowhere,
# so the road to the mission start is repeated until it shows.
for _ in $(seq 1 30); do
  press 360 222   # "Missions"
  sleep 0.2
  press 100 74    # the second title, "Hold the Ford"
  sleep 0.2
  # The map preview is on the screen in the tick that starts the mission,
  # which makes the minimap anew under the queued preview.
  press 470 67    # "Map Screen"
  sleep 0.2
  press 580 465   # "Start Mission"
  wait_until 1 started && break
done
started || fail "mission 1 was never started"

shot briefing.png
# The briefing ignores clicks for its first 30 ticks.
sleep 1
press 580 465     # "Start"
wait_until 30 test -s missions/missiondebug.sav || fail "mission play never reached its turn start"
head -n 1 missions/missiondebug.sav | grep -qxF "Debuggery" || fail "the mission debug save has no caption"
tail -n 1 missions/missiondebug.sav | grep -qxF "21" || fail "the debug save does not end in the mission's condition bits"

aim 600 460
sleep 1
shot mission.png
cp mission.png screenshot.png
map_mean=$(convert mission.png -crop 640x300+0+0 +repage -colorspace gray -format '%[fx:int(255*mean)]' info:)
[ "$map_mean" -gt 20 ] || fail "the map area is dark (mean $map_mean): the mission does not show its map"

quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"
echo "ok"
