# Helpers of the end-to-end tests that end the game with a signal, as a
# logout or a system shut-down does (SIGTERM), Ctrl+C at a terminal (SIGINT)
# or a terminal closed (SIGHUP); sourced after e2e.sh.
#
# Every run plays a tune just under the import's 16 MiB, which the mixer
# reads from its file all the while on its own thread: SDL's disk driver
# without its pause between buffers mixes one after another, so whatever the
# ending takes from under the mixer is met at once rather than now and then.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0
# A signal that keeps its default meaning dumps no core into the test folder.
ulimit -c 0

# long_tune FILE...: 95 seconds of CD sound (16,758,044 bytes, 19,172 under
# the cap) as the first FILE, and the others the same file under their names.
long_tune() {
  local first=$1 size
  sox -n -r 44100 -c 2 -b 16 -t wav "$first" synth 95 sine 440 vol 0.5 || fail "sox could not make the tune"
  size=$(stat -c %s "$first")
  [ "$size" -gt $((16 * 1024 * 1024 - 65536)) ] && [ "$size" -le $((16 * 1024 * 1024)) ] ||
    fail "the tune is $size bytes, not just under 16 MiB"
  shift
  local f
  for f in "$@"; do rm -f "$f" && ln "$first" "$f" || fail "$f could not be made"; done
}

# tune_open PATTERN: the running game holds a file open whose name in the
# game's folder matches PATTERN, as the mixer does while it plays it.
tune_open() {
  local fd
  for fd in /proc/"$APP_PID"/fd/*; do
    # shellcheck disable=SC2053
    [[ "$(readlink "$fd" 2>/dev/null)" == "$WORK/"$1 ]] && return 0
  done
  return 1
}

# plays PATTERN WHAT: waits until the game plays a tune named so, and checks
# that it refused no sound file.
plays() {
  wait_until 60 tune_open "$1" || fail "$2: the game never played $1"
  ! grep -E "^  (Refused|Couldn't play) " dordebug.txt || fail "$2: the game refused a sound file"
}

# signal_game SIG [again]: SIG to the game; with "again", SIG once more every
# 20 ms until the game has ended, so that some come while it shuts down.
signal_game() {
  kill -s "$1" "$APP_PID" || fail "SIG$1: the game was gone before the signal"
  mark "SIG$1 sent"
  [ "${2:-}" = again ] || return 0
  local until=$((SECONDS + 60))
  while app_running && [ $SECONDS -lt $until ]; do
    kill -s "$1" "$APP_PID" 2>/dev/null
    sleep 0.02
  done
}

# ended_cleanly WHAT: the game has ended with status 0 through its normal
# shut-down: its log ends with the shut-down's lines, the settings file was
# written whole and no write was left half done.
ended_cleanly() {
  wait_exit 60
  [ "$RC" = 0 ] || fail "$1: exit status $RC, expected 0"
  [ "$(tail -n 7 dordebug.txt)" = "$SHUT_DOWN_LINES" ] ||
    fail "$1: the log does not end with the shut-down's lines: $(tail -n 7 dordebug.txt)"
  [ "$(wc -l <dorvane.ini)" = 10 ] && ! grep -qv '^[A-Za-z]* -\?[0-9]*$' dorvane.ini ||
    fail "$1: dorvane.ini is not whole: $(cat dorvane.ini)"
  local left
  left=$(find . -name '*.tmp' -o -name '*.commit')
  [ -z "$left" ] || fail "$1: writes left half done: $left"
}

# end_rounds SCREEN_COMMAND WHAT TUNE ROUNDS SIG...: ROUNDS games for each
# SIG, each brought to its screen by SCREEN_COMMAND (which starts the game
# and sets wid), there sent the signal (every other round again and again
# until it ends, and at a moment a little later or sooner), and ended cleanly.
end_rounds() {
  local screen=$1 what=$2 tune=$3 rounds=$4 sig round
  shift 4
  for sig in "$@"; do
    for ((round = 1; round <= rounds; round++)); do
      rm -f dordebug.txt dorvane.ini
      "$screen"
      plays "$tune" "$what, SIG$sig round $round"
      sleep "0.$((RANDOM % 5))"
      signal_game "$sig" $([ $((round % 2)) = 0 ] && echo again)
      ended_cleanly "$what, SIG$sig round $round"
    done
  done
}
