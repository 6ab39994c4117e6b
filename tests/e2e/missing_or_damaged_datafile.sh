# Without its art datafile or its roster, or with a damaged one, the game ends
# start-up with status 1 and says why as the last line of its log and on
# standard error (the window just closes); the settings stay as they were.
source "$E2E_LIB"

printf 'MouseSpeed 3\nSFXVolume 40\n' >dorvane.ini
cp data/dorvane.dat dorvane.dat.good
cp data/players.dat players.dat.good

# expect_refusal WHAT PREFIX: the run just started ends with the line PREFIX...
expect_refusal() {
  wait_exit 60; rc=$RC
  [ "$rc" = 1 ] || fail "exit status $rc with $1, expected 1"
  case "$(tail -n1 dordebug.txt)" in
    "$2"*) ;;
    *) fail "$1: last log line: $(tail -n1 dordebug.txt)" ;;
  esac
  grep -qF "dorvane: $(tail -n1 dordebug.txt)" app.out || fail "$1: standard error says: $(cat app.out)"
  [ "$(cat dorvane.ini)" = "$(printf 'MouseSpeed 3\nSFXVolume 40')" ] || fail "$1: dorvane.ini was changed"
}

rm data/dorvane.dat
start ./dorvane
expect_refusal "no data/dorvane.dat" "Unable to load data/dorvane.dat"

for cut in 7 1000 50000; do
  head -c $cut dorvane.dat.good >data/dorvane.dat
  start ./dorvane
  expect_refusal "data/dorvane.dat cut at $cut bytes" "Unable to load data/dorvane.dat"
done

# Datafiles that once made the library's loader free twice or read past its end.
for bad in datafile-rle-pal-double-free datafile-font-double-free datafile-rle-out-of-bounds; do
  cp "$SOURCE_DIR/tests/fixtures/damaged/$bad.dat" data/dorvane.dat
  start ./dorvane
  expect_refusal "$bad" "Unable to load data/dorvane.dat: an object of type"
done
cp dorvane.dat.good data/dorvane.dat

rm data/players.dat
start ./dorvane
expect_refusal "no data/players.dat" "Unable to load data/players.dat or data/missionplayers.dat"
: >data/players.dat
start ./dorvane
expect_refusal "an empty data/players.dat" "Unable to load data/players.dat or data/missionplayers.dat"
grep -qxF "Couldn't load data/players.dat: the file is empty" dordebug.txt || fail "the log does not say the roster is empty"
echo "ok"
