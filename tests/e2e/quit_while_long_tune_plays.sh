# A tune as long as the import takes (just under its 16 MiB) as the title
# music: the game quits with Left Ctrl+B while it plays, and ends with status
# 0 and its last log line, every time.  The mixer's thread plays on while
# the program ends; SDL's disk driver without its pause between buffers
# mixes one after another, reading the tune all the time, so whatever the
# ending takes from under the mixer is met at once rather than now and then.
# The game is started and quit several times all the same.
source "$E2E_LIB"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0

# 95 seconds of CD sound: 16,758,044 bytes, 19,172 under the cap.
sox -n -r 44100 -c 2 -b 16 -t wav data/music/title synth 95 sine 440 vol 0.5 ||
  fail "sox could not make the tune"
size=$(stat -c %s data/music/title)
[ "$size" -gt $((16 * 1024 * 1024 - 65536)) ] && [ "$size" -le $((16 * 1024 * 1024)) ] ||
  fail "the tune is $size bytes, not just under 16 MiB"

for run in 1 2 3 4 5; do
  rm -f dordebug.txt
  start ./dorvane
  wid=$(window_id Dorvane)
  wait_for_loop
  # The intro has asked for the title music once the main menu shows.
  aim 600 20
  wait_until 60 menu_up || fail "run $run: the main menu never showed"
  ! log_has_part "data/music/title" || fail "run $run: the title music was refused"
  ticks_seen 2 app_running || fail "run $run: the game did not go on with the tune playing"
  quit_with_ctrl_b "$wid"
  wait_exit 30; rc=$RC
  [ "$rc" = 0 ] || fail "run $run: exit status $rc, expected 0"
  [ "$(tail -n1 dordebug.txt)" = "Done." ] || fail "run $run: the log does not end with Done."
done
echo "ok"
