// Combat speed: what a tick of play may ask of the combat code on a full
// 50 x 50 map with 200 units. The attack-range overlay of a direct unit is
// rebuilt every tick while Shift is held, and the computer opponent asks for
// targets and damage for every unit it plans.
//
//   combat_bench
// Prints microseconds per call of each operation.
#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/attackables.h"
#include "core/battle.h"
#include "core/battleshot.h"
#include "core/logic.h"
#include "core/player.h"
#include "core/ranges.h"
#include "presentation/draw.h"

namespace {

template <typename F>
double micros_per_call(int calls, F f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; i++) f(i);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / calls;
}

}  // namespace

int main() {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  worldmap.reset();
  worldmap.length = worldmap.height = 50;
  for (int p = 0; p < 4; p++) {
    player[p].reset();
    player[p].team = p;
    player[p].playing = 1;
  }
  // 200 units, 50 a side, spread in a checker so most have neighbours.
  const int types[6] = {UNIT_TANK, UNIT_INFANTRY, UNIT_ARTILLERY, UNIT_ROCKETS, UNIT_B_COPTER, UNIT_MD_TANK};
  int placed = 0;
  for (int y = 0; y < 50 && placed < 200; y++)
    for (int x = (y % 2); x < 50 && placed < 200; x += 3) {
      const int p = placed % 4;
      player[p].create_unit(types[placed % 6], x, y, p);
      placed++;
    }
  boom.clear();

  const double targets = micros_per_call(200 * 50, [](int i) {
    volatile size_t n = find_attackables(&player[i % 4].units[(i / 4) % 50]).size();
    (void)n;
  });
  const double first = micros_per_call(200 * 50, [](int i) {
    volatile int k = enemy_in_range(&player[i % 4].units[(i / 4) % 50]);
    (void)k;
  });
  const double damage = micros_per_call(200 * 200, [](int i) {
    volatile float d = total_damage(&player[i % 4].units[i % 50], &player[(i + 1) % 4].units[(i / 7) % 50]);
    (void)d;
  });
  _unit* tank = &player[0].units[0];
  _unit* rockets = &player[3].units[3];
  const double overlay_direct = micros_per_call(2000, [tank](int) {
    drawqueue.clear();
    draw_attackrange(tank);
  });
  // Bring the Rockets into view: the overlay covers the view only.
  worldmap.scrollx = rockets->tilex - 10 < 0 ? 0 : rockets->tilex - 10 > 30 ? 30 : rockets->tilex - 10;
  const double overlay_ranged = micros_per_call(2000, [rockets](int) {
    drawqueue.clear();
    draw_attackrange(rockets);
  });
  const double flight = micros_per_call(2000, [](int i) {
    if (i % 38 == 0) {
      bshot.clear();
      for (int k = 0; k < 10; k++) create_battleshot(SHOT_ARC, 100, 100, 300, 140, 3 * k, 0, 20);
    }
    drawqueue.clear();
    do_battleshots();
  });
  std::printf("units on the map: %d (Rockets %s)\n", placed, unit_name(rockets->type).c_str());
  std::printf("find_attackables:            %8.2f us a call\n", targets);
  std::printf("enemy_in_range:              %8.2f us a call\n", first);
  std::printf("total_damage:                %8.3f us a call\n", damage);
  std::printf("draw_attackrange (Tank):     %8.2f us a tick\n", overlay_direct);
  std::printf("draw_attackrange (Rockets):  %8.2f us a tick\n", overlay_ranged);
  std::printf("do_battleshots (10 arcs):    %8.2f us a tick\n", flight);
  return 0;
}
