# SIGTERM, SIGINT and SIGHUP in the map editor, on the screen that edits a
# new map, end the game through its normal shut-down with status 0, every
# time, the title tune of just under 16 MiB playing on from the main menu.
source "$E2E_LIB"
source "$(dirname "${BASH_SOURCE[0]}")/lib/editor.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/signals.sh"

long_tune data/music/title

end_rounds new_map_open "the map editor" data/music/title 10 TERM
end_rounds new_map_open "the map editor" data/music/title 2 INT HUP
echo "ok"
