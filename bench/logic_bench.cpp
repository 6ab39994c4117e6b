// One tick of play on a full 50 x 50 map: 200 units in view (50 for each of
// four sides), particles in flight, the time banner and the side and unit
// panels, with a human side idling.  Measures the tick of `logic` alone (the
// game's work and the queueing of its frame) and the tick plus the replay and
// presentation of that frame in a real 640 x 480 window.
//
//   run-in-xvfb.sh logic_bench GAME_DIR [ticks]
#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/dorvane.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "presentation/draw.h"
#include "presentation/particle.h"
#include "presentation/settings.h"

// The view's top-left tile when it stands at the map's bottom-right corner:
// the glide to the headquarters ends there and edge scrolling cannot move it.
constexpr int VIEWX = MAP_MAX_L - XTILES, VIEWY = MAP_MAX_H - YTILES;

static void build_world() {
  worldmap.reset();
  worldmap.length = MAP_MAX_L;
  worldmap.height = MAP_MAX_H;
  // Plain land with woods, mountains and a sea strip, so tiles of several sets are drawn.
  for (int x = 0; x < MAP_MAX_L; x++)
    for (int y = 0; y < MAP_MAX_H; y++) {
      if (x > 40)
        worldmap.tiles[x][y].change_type(SET_SEA, 0);
      else if ((x * 7 + y * 3) % 11 == 0)
        worldmap.tiles[x][y].change_type(SET_LAND, 2);
      else if ((x * 5 + y * 13) % 17 == 0)
        worldmap.tiles[x][y].change_type(SET_LAND, 4);
      else
        worldmap.tiles[x][y].change_type(SET_LAND, 3);
    }
  for (int p = 0; p < 4; p++) {
    player[p].reset();
    player[p].playing = player[p].everplaying = 1;
    player[p].team = p;
    player[p].number = p;
    player[p].controller = CTRL_HUMAN;
    currentcharacter[p] = character.size() > (size_t)p ? character[p] : nullptr;
    // The glide brings a headquarters to view column 8, row 6.
    worldmap.tiles[VIEWX + 8 + p][VIEWY + 6].change_type(SET_BUILDINGS, p);
  }
  // The view is the bottom-right 20 x 15 tiles: 200 of its 300 tiles hold a unit.
  int n = 0;
  for (int y = VIEWY; y < VIEWY + YTILES && n < 200; y++)
    for (int x = VIEWX; x < VIEWX + XTILES && n < 200; x++) {
      if ((x + 2 * y) % 4 == 3 || worldmap.tiles[x][y].is_building()) continue;
      const int p = n % 4;
      const int type = (n * 7) % 18;
      // Sea units on the sea strip, the others on land.
      const bool sea_tile = x > 40;
      const bool sea_unit = type == UNIT_B_SHIP || type == UNIT_CRUISER || type == UNIT_LANDER || type == UNIT_SUB;
      player[p].create_unit(sea_tile == sea_unit ? type : (sea_tile ? UNIT_CRUISER : UNIT_TANK), x, y, p);
      n++;
    }
  for (int p = 0; p < 4; p++) player[p].ready_units();
  minimap.create();
}

static double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: logic_bench GAME_DIR [ticks]\n");
    return 2;
  }
  const int ticks = argc > 2 ? std::atoi(argv[2]) : 500;
  if (!ol::Setup::SetupProgram(true, true, true) || !ol::Setup::SetupScreen(640, 480, false, 32, 8, 0)) {
    std::fprintf(stderr, "no screen\n");
    return 1;
  }
  global.screenwidth = 640;
  global.screenheight = 480;
  global.particles = 1;
  global.sound = false;
  global.scrolldivider = 4;
  global.aiscrolldivider = 4;
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Settings::SetPointSize(2.0f);
  if (!normal.Load("data/rock.ttf", 12, 10) || !big.Load("data/rock.ttf", 20, 20) ||
      load_graphics("data/dorvane.dat") != "-" || load_unit_graphics("data/units.dat") != "-" ||
      load_characters() != 0) {
    std::fprintf(stderr, "cannot load the game's data from %s\n", argv[1]);
    return 1;
  }
  build_world();
  gameoptions.reset();
  gameoptions.timelimit = 1000000;
  pturn = 0;
  global.newgame = 1;

  auto particles = [] {
    // About a hundred particles alive at any time: smoke and sparks over the units.
    for (int k = 0; k < 10; k++) create_particle(VIEWX * 32 + (k * 61) % 640, VIEWY * 32 + (k * 37) % 480, k % 2 ? PART_SMOKE : PART_SPARK);
  };
  // Warm up: the turn start, the glide to the headquarters and back, texture uploads.
  for (int i = 0; i < 400 && var.state != PS_NOTHING_HAPPENING; i++) {
    drawqueue.clear();
    logic();
    draw_all(true);
  }
  for (int i = 0; i < 50; i++) {
    particles();
    drawqueue.clear();
    logic();
    draw_all(true);
  }

  std::vector<double> alone, whole;
  size_t commands = 0;
  for (int i = 0; i < ticks; i++) {
    particles();
    drawqueue.clear();
    const auto t0 = std::chrono::steady_clock::now();
    logic();
    const auto t1 = std::chrono::steady_clock::now();
    commands = drawqueue.size();
    draw_all(true);
    const auto t2 = std::chrono::steady_clock::now();
    alone.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    whole.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
  }
  std::printf("view at (%d, %d) offset (%d, %d)\n", worldmap.scrollx, worldmap.scrolly, worldmap.offsetx, worldmap.offsety);
  std::printf("state %d, %d units in play, %zu particles, %zu queued commands a tick\n", var.state,
              player[0].units_in_play() + player[1].units_in_play() + player[2].units_in_play() +
                  player[3].units_in_play(),
              p_effects.size(), commands);
  std::printf("%-28s %10s %10s\n", "", "median ms", "max ms");
  std::printf("%-28s %10.3f %10.3f\n", "logic alone", median(alone), *std::max_element(alone.begin(), alone.end()));
  std::printf("%-28s %10.3f %10.3f\n", "logic + replay + present", median(whole),
              *std::max_element(whole.begin(), whole.end()));
  return 0;
}
END_OF_MAIN()
