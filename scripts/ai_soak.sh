#!/usr/bin/env bash
# The long computer-versus-computer soak, outside CI: every fixture and
# shipped map for TURNS turns (default 100) or to a winner, plain and under
# the sanitizers.
#   scripts/ai_soak.sh [BUILD_DIR] [TURNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
turns=${2:-100}
export DORVANE_AI_GAME_TURNS=$turns
"$build/tests/unit_tests" --gtest_filter='*AiGame*'
if [ -x "$build/tests/ai_game_asan" ]; then
  "$build/tests/ai_game_asan"
fi
