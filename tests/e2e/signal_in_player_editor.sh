# SIGTERM, SIGINT and SIGHUP in the player editor end the game through its
# normal shut-down with status 0, every time, the title tune of just under
# 16 MiB playing on from the main menu; the roster stays as it was.
source "$E2E_LIB"
source "$(dirname "${BASH_SOURCE[0]}")/lib/signals.sh"

long_tune data/music/title
roster=$(cat data/players.dat)

# From the main menu "Player Editor": the editor frames the first portrait
# at (60, 50), its outer line grey 64 through (57, 47).
in_player_editor() {
  to_main_menu
  player_editor_up() { aim 320 250; shot players.png && [ "$(pixel players.png 57 47)" = "64,64,64" ]; }
  press_until 60 330 412 player_editor_up || fail "Player Editor never opened the editor"
}
end_rounds in_player_editor "the player editor" data/music/title 10 TERM
end_rounds in_player_editor "the player editor" data/music/title 2 INT HUP
[ "$(cat data/players.dat)" = "$roster" ] || fail "the roster changed"
echo "ok"
