// Shared set-up for the computer opponent's planner and search tests: the
// combat world (four sides on their own teams, plain officers), terrain
// painting by rectangle, the path map of a unit and an empty plan.
#pragma once

#include <ostream>

#include "combat_support.h"
#include "core/beaches.h"
#include "core/moveselect.h"
#include "opponent/ai.h"
#include "opponent/ai_action_attack.h"
#include "opponent/ai_action_other.h"
#include "opponent/ai_helpers.h"
#include "opponent/ai_path.h"

// Tiles print as (x, y) in failure messages.
inline void PrintTo(const _loc& l, std::ostream* os) { *os << "(" << l.x << ", " << l.y << ")"; }

namespace plannertest {

// Tile numbers of the land set and of the buildings set.
constexpr int ROAD = 0, WOOD = 2, PLAIN = 3, MOUNTAIN = 4;
inline int city(int owner) { return 4 + (owner + 1); }
inline int factory(int owner) { return 4 + 5 + (owner + 1); }
inline int airport(int owner) { return 4 + 10 + (owner + 1); }
inline int port(int owner) { return 4 + 15 + (owner + 1); }
inline int hq(int owner) { return owner; }

class Planner : public combattest::Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    worldmap.length = 20;
    worldmap.height = 20;
    fill(0, 0, 19, 19, SET_LAND, ROAD);
    targets.clear();
    lander.clear();
    beaches.clear();
    teleports.clear();
    clear_plan();
  }
  void TearDown() override {
    targets.clear();
    lander.clear();
    beaches.clear();
    Combat::TearDown();
  }
  static void fill(int x0, int y0, int x1, int y1, int set, int number) {
    for (int x = x0; x <= x1; x++)
      for (int y = y0; y <= y1; y++) paint(x, y, set, number);
  }
  static void building(int x, int y, int number) { paint(x, y, SET_BUILDINGS, number); }
  static void pathmap(const _unit* u) { worldmap.create_pathmap(u->color, u->movetype, u->tilex, u->tiley); }
  static void clear_plan() {
    for (_action& a : action) a = _action();
  }
  static _loc at(const _unit* u) { return _loc(u->tilex, u->tiley); }
};

inline void expect_step(const _action& a, int type, int x, int y) {
  EXPECT_EQ(a.type, type);
  EXPECT_EQ(a.x, x);
  EXPECT_EQ(a.y, y);
}

}  // namespace plannertest
