# SIGTERM, SIGINT and SIGHUP in play end the game through its normal
# shut-down with status 0, every time: at a human side's turn and in the
# middle of a computer turn, with the side's tune of just under 16 MiB
# playing.  The play harness goes straight into a game of two sides.
source "$E2E_LIB"
source "$(dirname "${BASH_SOURCE[0]}")/lib/signals.sh"

long_tune data/player1.m data/player2.m

# Every other game is the computer's on both sides, its turn under way.
games=0
in_play() {
  games=$((games + 1))
  if [ $((games % 2)) = 0 ]; then
    PLAY_HARNESS_COMPUTER=01 start "$BUILD_DIR/tests/play_harness"
    wait_until 60 log_has_part "play: state 1 turn" || fail "game $games: the computer's turn never began"
  else
    start "$BUILD_DIR/tests/play_harness"
    wait_until 60 log_has "play: state 0 turn 0" || fail "game $games: the first side's turn never began"
  fi
  wid=$(window_id Dorvane)
}
end_rounds in_play "play" "data/player[12].m" 10 TERM
end_rounds in_play "play" "data/player[12].m" 2 INT HUP
echo "ok"
