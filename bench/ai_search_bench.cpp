// The computer opponent's terrain floods and destination searches on an
// open 50 x 50 map: the game's flood against the plain recursive one, when
// nothing qualifies and when one building does, and the searches a planning
// tick runs after its path map.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/beaches.h"
#include "core/map.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "opponent/ai.h"
#include "opponent/ai_action_attack.h"
#include "opponent/ai_path.h"
#include "support/literal_flood.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Median microseconds of one call over `rounds` calls.
template <typename F>
double median_us(int rounds, F call) {
  std::vector<double> per;
  for (int r = 0; r < rounds; r++) {
    const auto t0 = clock_type::now();
    call();
    const auto t1 = clock_type::now();
    per.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(per.begin(), per.end());
  return per[per.size() / 2];
}

void open_map() {
  worldmap.reset();
  worldmap.length = 50;
  worldmap.height = 50;
  for (int x = 0; x < 50; x++)
    for (int y = 0; y < 50; y++) worldmap.tiles[x][y].change_type(SET_LAND, 3);
  for (_player& p : player) {
    p.reset();
    for (_unit& u : p.units) u = _unit();
  }
  for (int p = 0; p < 4; p++) {
    player[p].team = p;
    player[p].playing = 1;
  }
}

void flood_row(const char* what, int sx, int sy, int neutral, int skip) {
  volatile int sink = 0;
  literal::flood_visits() = 0;
  literal::reachable_enemy_building(0, MT_TREADS, sx, sy, neutral, skip);
  const long visits = literal::flood_visits();
  const double lit = median_us(9, [&] { sink += literal::reachable_enemy_building(0, MT_TREADS, sx, sy, neutral, skip).x; });
  const double ours = median_us(201, [&] { sink += reachable_enemy_building(0, MT_TREADS, sx, sy, neutral, skip).x; });
  std::printf("%-44s %12ld %12.1f %12.1f %9.0fx\n", what, visits, lit, ours, lit / ours);
}

}  // namespace

int main() {
  std::printf("open 50 x 50 plain, treads; microseconds per call (median)\n");
  std::printf("%-44s %12s %12s %12s %10s\n", "flood", "tile visits", "literal", "ours", "speed-up");

  open_map();
  flood_row("nothing qualifies, from the centre", 25, 25, 0, 1);
  flood_row("nothing qualifies, from a corner", 0, 0, 0, 1);
  worldmap.tiles[49][49].change_type(SET_BUILDINGS, 4 + 5 + 2);  // a base of player 1
  flood_row("one enemy base in the far corner", 0, 0, 0, 1);
  worldmap.tiles[49][49].change_type(SET_LAND, 3);
  worldmap.tiles[0][49].change_type(SET_BUILDINGS, 4 + 5 + 2);
  flood_row("one enemy base, last row, first column", 25, 25, 0, 1);
  worldmap.tiles[0][49].change_type(SET_LAND, 3);
  worldmap.tiles[24][24].change_type(SET_BUILDINGS, 4 + 5 + 2);
  flood_row("one enemy base, up-left of the start", 25, 25, 0, 1);
  // Only a neutral city, which the flood of a base search skips.
  worldmap.tiles[24][24].change_type(SET_BUILDINGS, 4);
  flood_row("a neutral city only, cities skipped", 25, 25, 0, 1);

  // The searches of one planning tick: a Tank of player 0 in the middle, a
  // spread of enemy units and buildings, its path map built first.
  open_map();
  for (int i = 0; i < 40; i++) player[1].create_unit(i % 2 ? UNIT_INFANTRY : UNIT_TANK, (i * 7) % 50, 40 + i % 10, 1);
  for (int i = 0; i < 20; i++) worldmap.tiles[(i * 11) % 50][(i * 13) % 30].change_type(SET_BUILDINGS, 4 + (i % 4) * 5 + 2);
  const int slot = player[0].create_unit(UNIT_TANK, 25, 25, 0);
  _unit* tank = &player[0].units[slot];
  volatile int sink = 0;
  std::printf("\n%-44s %12s\n", "search after the path map", "ours");
  std::printf("%-44s %12.1f\n", "path map (treads)",
              median_us(201, [&] { worldmap.create_pathmap(0, MT_TREADS, 25, 25); }));
  worldmap.create_pathmap(0, MT_TREADS, 25, 25);
  _loc goal;
  std::printf("%-44s %12.1f\n", "closest_move_to_enemy_building",
              median_us(201, [&] { sink += closest_move_to_enemy_building(0, slot, MT_TREADS, 6, 25, 25, 0, &goal).x; }));
  std::printf("%-44s %12.1f\n", "closest_move_to_enemy_unit",
              median_us(201, [&] { sink += closest_move_to_enemy_unit(0, slot, MT_TREADS, 6, 25, 25, &goal).x; }));
  std::printf("%-44s %12.1f\n", "closest_move to the far corner",
              median_us(201, [&] { sink += closest_move(0, slot, MT_TREADS, 25, 25, 49, 49, -1).x; }));
  std::printf("%-44s %12.1f\n", "list_targets",
              median_us(201, [&] { sink += (int)list_targets(tank).size(); }));
  std::printf("%-44s %12.1f\n", "reachable_enemy_building (enemy HQ skipped)",
              median_us(201, [&] { sink += reachable_enemy_building(0, MT_TREADS, 25, 25, 0, 1).x; }));

  // Beach searches: a sea down the middle with a long shore on each side
  // and nothing to land for, so every candidate asks the flood.
  open_map();
  for (int x = 20; x < 30; x++)
    for (int y = 0; y < 50; y++) worldmap.tiles[x][y].change_type(SET_SEA, 0);
  for (int y = 0; y < 50; y++) {
    worldmap.tiles[20][y].change_type(SET_SHOAL, 0);
    worldmap.tiles[29][y].change_type(SET_SHOAL, 0);
  }
  get_connected_beaches();
  const int l = player[0].create_unit(UNIT_LANDER, 25, 25, 0);
  worldmap.create_pathmap(0, MT_LANDER, 25, 25);
  std::printf("%-44s %12.1f\n", "closest_enemy_beach, nothing to land for",
              median_us(51, [&] { sink += closest_enemy_beach(0, 25, 25, 1).x; }));
  std::printf("%-44s %12.1f\n", "reachable_friendly_beach, nothing owned",
              median_us(51, [&] { sink += reachable_friendly_beach(0, l, 25, 25, 6).x; }));
  return 0;
}
