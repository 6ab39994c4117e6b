// Peak memory: the real program in a real window, four computer sides
// playing the largest shipped map ("Continent", 50 x 50) for a number of
// turns with battle animations and particles on; prints the peak resident
// size (VmHWM) when it ends, with the sizes of the four officers' tunes
// heard at their turn starts (bench/run-benchmarks.sh runs it with the
// shipped tunes, with tunes of 100 kB and with tunes of 16 MiB in Ogg
// Vorbis and in WAV).
//
//   cd GAME_DIR && run-in-xvfb.sh memory_bench [turns]
// A game that ends before the turns are played fails the bench, with no
// figure.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/dorvane.h"
#include "core/globals.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/player.h"
#include "frontend/mapfile.h"
#include "opponent/ai_types.h"
#include "presentation/settings.h"
#include "presentation/sound.h"
#include "program/modes.h"

static int turns_to_play = 8;
static bool reported = false;

static std::string peak() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return line;
  return "VmHWM: unknown";
}

static std::string tune_sizes() {
  std::string sizes;
  for (int k = 0; k < 4; k++) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(officer_music(k), ec);
    sizes += (k ? ", " : "") + (ec ? std::string("none") : std::to_string(n));
  }
  return sizes;
}

static int counted_logic() {
  static int last = -1, turns = 0;
  const int r = logic();
  if (pturn != last) {
    last = pturn;
    if (++turns > turns_to_play) {
      std::printf("%d turns on Continent, officers' tunes of %s bytes: %s\n", turns_to_play, tune_sizes().c_str(),
                  peak().c_str());
      std::fflush(stdout);
      reported = true;
      return LOOP_QUIT;
    }
  }
  return r == LOOP_PLAY ? r : LOOP_QUIT;
}

static int set_up_match() {
  if (!load_map_for_play("maps/Continent.map", "Continent")) {
    std::fprintf(stderr, "maps/Continent.map did not load\n");
    return LOOP_QUIT;
  }
  load_ai("Continent");
  gameoptions.reset();
  // Whatever the settings say: the figure is of a game with both on.
  global.battleanimation = 1;
  global.particles = 1;
  for (int p = 0; p < 4; p++) {
    player[p].number = p;
    player[p].team = p;
    player[p].controller = CTRL_COMPUTER;
    player[p].everplaying = 1;
    currentcharacter[p] = character.size() > (size_t)p ? character[p] : nullptr;
  }
  pturn = 0;
  global.loadedgame = 0;
  global.newgame = 1;
  return LOOP_PLAY;
}

// The game's shut-down ends the process; this runs last of all that it runs.
static void fail_without_figure() {
  if (reported) return;
  std::fprintf(stderr, "memory_bench: the game ended before %d turns were played; no figure\n", turns_to_play);
  std::_Exit(1);
}

int main(int argc, char** argv) {
  if (argc > 1) turns_to_play = std::atoi(argv[1]);
  std::atexit(fail_without_figure);
  loop_modes[LOOP_INTRO] = set_up_match;
  loop_modes[LOOP_PLAY] = counted_logic;
  return dorvane_main();
}
END_OF_MAIN()
