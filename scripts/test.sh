#!/usr/bin/env bash
# Builds everything and runs every test: headless unit tests, GL tests under
# Xvfb and end-to-end tests that drive the real executables.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
cd "$here/build"
ctest --output-on-failure -j "$(nproc)" "$@"
