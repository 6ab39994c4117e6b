# SIGTERM, SIGINT and SIGHUP at the main menu, with a tune of just under
# 16 MiB playing, end the game as Left Ctrl+B does: through its normal
# shut-down, with status 0, every time.  SIGQUIT and SIGSEGV keep their
# default meaning: the game ends by them, at once.
source "$E2E_LIB"
source "$(dirname "${BASH_SOURCE[0]}")/lib/signals.sh"

long_tune data/music/title
end_rounds to_main_menu "the main menu" data/music/title 10 TERM
end_rounds to_main_menu "the main menu" data/music/title 2 INT HUP

for sig in QUIT SEGV; do
  rm -f dordebug.txt
  to_main_menu
  plays data/music/title "the main menu, SIG$sig"
  signal_game $sig
  wait_exit 60
  [ "$RC" = $((128 + $(kill -l $sig))) ] || fail "SIG$sig: exit status $RC, expected death by the signal"
done
echo "ok"
