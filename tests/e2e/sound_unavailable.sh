# Without an audio device the game starts, runs and quits silent: the
# fall-back line replaces the effect loading, and shut-down has no sound to unload.
source "$E2E_LIB"
export SDL_AUDIODRIVER=no-such-driver

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
app_running || fail "the program ended without sound"
quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"

expected='  Setup::SetupScreen()...
    ...done
  Couldn'"'"'t set up FMOD, continuing without music or sound...
  Loading bitmaps from data/dorvane.dat...
Finished doing the initial setup and loading, going into the actual game...
done deleting characters
Finished unloading everything, exiting...'
pos=0
while IFS= read -r line; do
  found=$(tail -n +$((pos + 1)) dordebug.txt | grep -nxF -- "$line" | head -n1 | cut -d: -f1)
  [ -n "$found" ] || fail "log line missing or out of order: '$line'"
  pos=$((pos + found))
done <<<"$expected"
! grep -qxF "  Loading sound effects..." dordebug.txt || fail "effects were loaded without a device"
! grep -qxF "Unloading sound..." dordebug.txt || fail "shut-down unloaded sound that never started"
echo "ok"
