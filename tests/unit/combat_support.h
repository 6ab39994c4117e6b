// Shared set-up for the combat tests: four sides on their own teams, each
// with an officer of no strength, weakness or power, and helpers to place
// units.
#pragma once

#include "core/attackables.h"
#include "core/battle.h"
#include "core/battleshot.h"
#include "core/explosions.h"
#include "core/ranges.h"
#include "presentation/sound.h"
#include "world_support.h"

namespace combattest {

class Combat : public worldtest::World {
 protected:
  _character officers[4];

  void SetUp() override {
    World::SetUp();
    worldmap.length = 30;
    worldmap.height = 30;
    for (int p = 0; p < 4; p++) {
      player[p].team = p;
      player[p].playing = 1;
      officers[p].strength = CAT_NONE;
      officers[p].weakness = CAT_NONE;
      for (int& l : officers[p].powers) l = 0;
      // Room for every meter gain the tests make.
      officers[p].powneeded = 1000;
      currentcharacter[p] = &officers[p];
    }
    global.battleanimation = 0;
    bshot.clear();
    pturn = 0;
  }
  void TearDown() override {
    for (_character*& c : currentcharacter) c = nullptr;
    bshot.clear();
    World::TearDown();
  }
  static _unit* add(int p, int type, int x, int y) {
    const int i = player[p].create_unit(type, x, y, p);
    EXPECT_NE(i, -1);
    return i == -1 ? nullptr : &player[p].units[i];
  }
};

}  // namespace combattest
