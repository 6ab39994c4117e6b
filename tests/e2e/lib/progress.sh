# The watch on an end-to-end test's progress, sourced by e2e.sh.  The
# helpers mark each step they pass (a wait that ended in success, a frame
# read, a program started); a watcher beside the test ends it when no mark
# has come for E2E_STALL_SECONDS (600 by default), saying after which step it
# stalled.  A busy machine makes a test slow but still marking, and it goes
# on: only its own waits' time-outs and CTest's outer bound end it.  The
# limit is well above the longest wait (two minutes, and a last look begun
# after it that may take many seconds on a busy machine).

E2E_STALL_SECONDS=${E2E_STALL_SECONDS:-600}
PROGRESS_DIR=""
PROGRESS=/dev/null
PROGRESS_WATCH=""
# The folder of the helpers, as the test named it when it sourced them.
E2E_LIB_DIR=${BASH_SOURCE[0]%/*}

# mark WHAT: a step passed, named by WHAT and the test script's own line
# that led to it (the first caller outside the helpers).
mark() {
  local i where=""
  for ((i = 1; i < ${#BASH_SOURCE[@]}; i++)); do
    if [ "${BASH_SOURCE[i]%/*}" != "$E2E_LIB_DIR" ]; then
      where="${BASH_SOURCE[i]##*/} line ${BASH_LINENO[i - 1]}: "
      break
    fi
  done
  printf '%s%s\n' "$where" "$*" >>"$PROGRESS"
}

# descendants_of PID [LEFT_OUT]: the processes below PID (its children,
# theirs and so on), read from /proc, without LEFT_OUT and what is below it.
descendants_of() {
  local f line fields pid
  local -A parent
  for f in /proc/[0-9]*/stat; do
    # A process may end between the listing and the read.
    { read -r line <"$f"; } 2>/dev/null || continue
    # The fields after the program's name, which may hold spaces itself.
    read -r -a fields <<<"${line##*) }"
    pid=${f#/proc/}
    parent[${pid%/stat}]=${fields[1]}
  done
  local below=" $1 " grew=1
  while [ $grew = 1 ]; do
    grew=0
    for pid in "${!parent[@]}"; do
      [ "$pid" = "${2:-}" ] && continue
      if [[ $below == *" ${parent[$pid]} "* && $below != *" $pid "* ]]; then
        below+="$pid "
        grew=1
      fi
    done
  done
  echo "${below# $1 }"
}

# watch_progress: starts the watcher of this shell.  It looks every two
# seconds (sleeping on a pipe of its own, so nothing it started outlives
# it) and, on a stall, stops the test's shell, whose EXIT trap then tidies
# up, and whatever that shell was waiting on.
watch_progress() {
  local test_shell=$$
  PROGRESS_DIR=$(mktemp -d /tmp/dorvane-e2e-progress-XXXXXX)
  PROGRESS=$PROGRESS_DIR/steps
  printf 'the start of %s\n' "${0##*/}" >"$PROGRESS"
  mkfifo "$PROGRESS_DIR/tick"
  (
    exec 9<>"$PROGRESS_DIR/tick"
    size="" since=$SECONDS
    while kill -0 "$test_shell" 2>/dev/null; do
      now=$(stat -c %s "$PROGRESS" 2>/dev/null)
      if [ "$now" != "$size" ]; then
        size=$now since=$SECONDS
      elif [ $((SECONDS - since)) -ge "$E2E_STALL_SECONDS" ]; then
        echo "FAIL: no progress for $E2E_STALL_SECONDS s after $(tail -n 1 "$PROGRESS")" >&2
        # The test's processes are held still before they are stopped, so
        # that none started meanwhile is left behind, an orphan, running.
        kill -STOP "$test_shell" 2>/dev/null
        held="" watcher=$BASHPID
        while :; do
          more=""
          for pid in $(descendants_of "$test_shell" "$watcher"); do
            [[ " $held " == *" $pid "* ]] || more+="$pid "
          done
          [ -z "$more" ] && break
          kill -STOP $more 2>/dev/null
          held+="$more"
        done
        kill -TERM "$test_shell" $held 2>/dev/null
        kill -CONT "$test_shell" $held 2>/dev/null
        exit 0
      fi
      read -r -t 2 -u 9 _ || :
    done
  ) &
  PROGRESS_WATCH=$!
}

# end_progress_watch: the watcher stops and its files go (from the EXIT trap).
end_progress_watch() {
  [ -n "$PROGRESS_WATCH" ] && kill "$PROGRESS_WATCH" 2>/dev/null && wait "$PROGRESS_WATCH" 2>/dev/null
  PROGRESS_WATCH=""
  [ -n "$PROGRESS_DIR" ] && rm -rf "$PROGRESS_DIR"
  PROGRESS_DIR="" PROGRESS=/dev/null
}
