#!/usr/bin/env bash
# Builds everything and starts the game from its folder, in a window; on a
# machine without a display it runs on a virtual one (Xvfb).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
cd "$here/build/game"
if [ -n "${DISPLAY:-}" ]; then
  exec ./dorvane
fi
echo "play: no display, starting the game on a virtual one (Xvfb)"
exec "$here/tests/run-in-xvfb.sh" ./dorvane
