#!/usr/bin/env bash
# Runs the benchmarks that need a display, on 2 cores and on all cores.
#   bench/run-benchmarks.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
xvfb="$here/tests/run-in-xvfb.sh"
# Every figure is of the game as a fresh build lays out its folder: the
# build's own game folder also holds what the game run there left (its log,
# settings, saves, screenshots) and the player's edits (maps, the roster,
# officers' tunes).  The folder is assembled anew from what the build made.
game=$(mktemp -d /tmp/dorvane-bench-game-XXXXXX) tunes="" work=""
trap 'rm -rf "$game" $tunes $work' EXIT
cmake -DOWN_DIRS="$build/gen/own|$here/content/own" -DPLAYER_DIRS="$build/gen/player|$here/content/player" \
  -DDEST="$game" -P "$here/cmake/assemble.cmake"
cp "$build/game/dorvane" "$game/"
echo "== draw-queue replay, 2 cores"
LP_NUM_THREADS=2 taskset -c 0,1 "$xvfb" "$build/bench/drawqueue_bench" "$game" 1000 2000
echo "== draw-queue replay, all $(nproc) cores"
"$xvfb" "$build/bench/drawqueue_bench" "$game" 1000 2000
echo "== start-up"
"$xvfb" "$build/bench/startup_bench" "$game" 10
echo "== one tick of play (200 units in view, particles), 2 cores"
LP_NUM_THREADS=2 taskset -c 0,1 "$xvfb" "$build/bench/logic_bench" "$game" 500
echo "== peak memory, four computer sides on the largest map"
# The four officers' tunes as shipped, then four of 100 kB, then four as
# large as the import takes (16 MiB) in Ogg Vorbis and in WAV: a long tune
# in a streamed form is read from its file as it plays, so every row should
# be within a few per cent of the others.  Ogg Vorbis at a fixed bit rate,
# as near those sizes as its pages allow, and pink noise, made alike on
# every run.
tunes=$(mktemp -d)
ogg_tune() { # SECONDS KBPS SERIAL FILE
  sox -R -n -r 44100 -c 2 -b 16 -t wav - synth "$1" pinknoise vol 0.5 2>/dev/null |
    oggenc -Q -s "$3" --managed -b "$2" -m "$2" -M "$2" -o "$4" -
}
wav_tune() { # BYTES FILE: 16-bit stereo at 44.1 kHz, 44 bytes of header
  sox -R -r 44100 -c 2 -n -b 16 "$2" synth "$((($1 - 44) / 4))s" pinknoise vol 0.5 2>/dev/null
}
ogg_tune 12 64 1 "$tunes/100k"
ogg_tune 296 448 2 "$tunes/16M"
wav_tune 102400 "$tunes/100k.wav"
wav_tune $((16 * 1024 * 1024)) "$tunes/16M.wav"
for row in shipped 100k 16M 16M.wav; do
  work=$(mktemp -d)
  cp -r "$game"/. "$work"/
  if [ "$row" != shipped ]; then
    for k in 1 2 3 4; do cp "$tunes/$row" "$work/data/player$k.m"; done
  fi
  (cd "$work" && SDL_AUDIODRIVER=dummy "$xvfb" "$build/bench/memory_bench" 8)
  rm -rf "$work"
  work=""
done
echo "== play_song's start, Ogg Vorbis and WAV of 100 kB and 16 MiB"
# In the tunes' folder, where its log goes.
(cd "$tunes" && SDL_AUDIODRIVER=dummy "$build/bench/song_start_bench" 20 100k 16M 100k.wav 16M.wav)
