# Without its art datafile, or with a damaged one, the game ends start-up with
# status 1 and says why as the last line of its log; the settings stay as they were.
source "$E2E_LIB"

printf 'MouseSpeed 3\nSFXVolume 40\n' >dorvane.ini
cp data/dorvane.dat dorvane.dat.good

rm data/dorvane.dat
start ./dorvane
wait_exit 60; rc=$RC
[ "$rc" = 1 ] || fail "exit status $rc with no data/dorvane.dat, expected 1"
[ "$(tail -n1 dordebug.txt)" = "Unable to load data/dorvane.dat" ] || fail "last log line: $(tail -n1 dordebug.txt)"
[ "$(cat dorvane.ini)" = "$(printf 'MouseSpeed 3\nSFXVolume 40')" ] || fail "dorvane.ini was changed"

for cut in 7 1000 50000; do
  head -c $cut dorvane.dat.good >data/dorvane.dat
  start ./dorvane
  wait_exit 60; rc=$RC
  [ "$rc" = 1 ] || fail "exit status $rc with data/dorvane.dat cut at $cut bytes, expected 1"
  case "$(tail -n1 dordebug.txt)" in
    "Unable to load data/dorvane.dat"*) ;;
    *) fail "cut at $cut: last log line: $(tail -n1 dordebug.txt)" ;;
  esac
done
echo "ok"
