# Starts the game, checks its start-up log, quits with Left Ctrl+B and checks
# the settings file it writes at exit.
source "$E2E_LIB"
# SDL's dummy driver opens on every machine, so the sound lines are the same everywhere.
export SDL_AUDIODRIVER=dummy

start ./dorvane
wid=$(window_id Dorvane)
wait_for_loop
app_running || fail "the program ended by itself"
quit_with_ctrl_b "$wid"
wait_exit 30; rc=$RC
[ "$rc" = 0 ] || fail "exit status $rc, expected 0"

expected='
Starting Dorvane 2...
Setting up all the stuff...
  Setup::SetupProgram()...
    ...done
  load_global_settings()...
    ...done
  Setup::SetupScreen()...
    ...done
  Loading sound effects...
    ...done
  Loading bitmaps from data/dorvane.dat...
    ...done
  Loading bitmaps from data/units.dat...
    ...done
  load_characters()...
  ...done
Finished doing the initial setup and loading, going into the actual game...
'"$SHUT_DOWN_LINES"
# Every expected line, in this order (lines of later subsystems may stand between them).
actual=$(cat dordebug.txt)
pos=0
while IFS= read -r line; do
  found=$(tail -n +$((pos + 1)) dordebug.txt | grep -nxF -- "$line" | head -n1 | cut -d: -f1)
  [ -n "$found" ] || fail "log line missing or out of order: '$line'"
  pos=$((pos + found))
done <<<"$expected"
! grep -qF "Couldn't set up FMOD" dordebug.txt || fail "sound did not start on SDL's dummy driver"
[ "$(head -n1 dordebug.txt)" = "" ] || fail "the log does not start with an empty line"

want_ini='MouseSpeed 2
SFXVolume 75
MusicVolume 100
fullscreen 0
particles 1
maporder 0
windowedres 0
scrolldivider 4
AIscrolldivider 2
battleanimation 1'
[ "$(cat dorvane.ini)" = "$want_ini" ] || fail "dorvane.ini is: $(cat dorvane.ini)"
[ "$(wc -l <dorvane.ini)" = 10 ] || fail "dorvane.ini does not have ten lines"
echo "ok"
