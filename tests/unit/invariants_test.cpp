// The watch over the rules of play: each way of breaking them that the
// games could hit is caught, and what play does by right passes.
#include <functional>
#include <string>
#include <vector>

#include "core/rules.h"
#include "opponent/ai.h"
#include "support/invariants.h"
#include "play_support.h"

namespace {

// Two human sides on the plain map of the play tests.
class Invariants : public playtest::Play {
 protected:
  _unit& add(int p, int type, int x, int y) { return unit(p, make(p, type, x, y)); }
  static _loadslot soldier() { return _loadslot{1, UNIT_INFANTRY, 40, 9, 8.0f, 0, 0, 0, 0, 0.0f}; }
};

struct change {
  const char* what;
  std::function<void()> act;
  const char* caught;  // part of the report, "" when the change is fair play
  std::function<void()> before = {};  // the tick before, when the change needs one
};

TEST_F(Invariants, EachBrokenRuleIsCaughtAndFairPlayPasses) {
  auto unload_to = [](int x, int y) {
    player[0].units[3].load[0].loaded = 0;
    _unit& n = player[0].units[player[0].create_unit(UNIT_INFANTRY, x, y, 0)];
    n.gas = 40;
    n.ammo = 9;
    n.health = 8.0f;
  };
  // The unit in that slot has just arrived on the empty APC's tile.
  auto menu_on_the_empty_apc = [](int slot) {
    player[0].units[slot].set_tiles(0, 0);
    var.selected = slot;
    var.state = PS_ACTION_MENU;
  };
  // The Tank in slot 0 chosen; then it walks two tiles along its row and
  // play idles again, the Tank ready or done.
  auto choose = [] {
    var.selected = 0;
    var.state = PS_UNIT_SELECTED;
  };
  auto walk_and_idle = [](int ready) {
    _unit& t = player[0].units[0];
    t.set_tiles(4, 2);
    t.gas = (short)(t.gas - 2);
    t.ready = ready;
    var.state = PS_NOTHING_HAPPENING;
  };
  const std::vector<change> changes = {
      {"a unit put on another's tile", [] { player[0].units[0].set_tiles(5, 5); }, "two units on one tile"},
      {"a unit whose tile lost its code", [] { worldmap.tiles[2][2].set_unit(-1, -1); }, "its tile carries -1"},
      {"a tile naming a unit that stands elsewhere", [] { player[0].units[0].tilex = 3; }, "tile (2, 2) carries unit 0"},
      {"fuel below nothing", [] { player[0].units[0].gas = -5; }, "out of range"},
      {"ammunition past the cap", [] { player[0].units[1].ammo = 100; }, "out of range"},
      {"a unit gone without a trace",
       [] {
         player[0].units[0].exists = 0;
         worldmap.tiles[2][2].set_unit(-1, -1);
       },
       "left play neither destroyed, carried nor merged"},
      {"a Tank merged into Infantry",
       [] {
         player[0].units[2].set_tiles(5, 5);
         player[0].units[1].exists = 0;
       },
       "left play neither destroyed, carried nor merged"},
      {"cargo set down far from its APC", [&] { unload_to(9, 7); }, "cargo set down 5 tiles from its transport"},
      {"cargo that vanished", [] { player[0].units[3].load[0].loaded = 0; }, "vanished"},
      {"cargo from nowhere", [] { player[0].units[4].load[0] = soldier(); }, "came from nowhere"},
      {"a Tank in an APC", [] { player[0].units[4].load[0] = _loadslot{1, UNIT_TANK, 70, 9, 10.0f, 0, 0, 0, 0, 0.0f}; },
       "cargo slot 0 does not fit"},
      {"a unit made out of nothing", [] { player[0].create_unit(UNIT_TANK, 0, 7, 0); }, "off its side's production"},
      {"a code on a tile past the map's edge", [] { worldmap.tiles[12][3].set_unit(0, 0); }, "outside the map"},
      {"a destroyed unit waits for its explosion", [] { player[1].units[0].kill(); }, ""},
      {"cargo set down beside its APC", [&] { unload_to(7, 5); }, ""},
      {"a soldier on an empty APC in the action menu", [&] { menu_on_the_empty_apc(2); }, ""},
      {"the same when the menu is done",
       [&] {
         menu_on_the_empty_apc(2);
         player[0].units[2].ready = 0;
       },
       "two units on one tile"},
      {"a Tank on the APC's tile in the action menu", [&] { menu_on_the_empty_apc(0); }, "two units on one tile"},
      {"a soldier boards the APC it stands on",
       [] {
         _unit& inf = player[0].units[2];
         player[0].units[4].load_unit(&inf);
         inf.exists = 0;
         worldmap.tiles[0][0].set_unit(0, 4);
         var.state = PS_NOTHING_HAPPENING;
       },
       "", [&] { menu_on_the_empty_apc(2); }},
      {"a move taken back whole", [] { var.state = PS_NOTHING_HAPPENING; }, "", choose},
      {"a move taken back that kept the fuel it burned",
       [&] {
         walk_and_idle(1);
         player[0].units[0].set_tiles(2, 2);
       },
       "a move taken back left unit 0", choose},
      {"a move taken back that left the unit where it went", [&] { walk_and_idle(1); }, "a move taken back", choose},
      {"a move that stood, its unit done", [&] { walk_and_idle(0); }, "", choose},
  };
  for (const change& c : changes) {
    SetUp();
    add(0, UNIT_TANK, 2, 2);                     // slot 0
    add(0, UNIT_TANK, 5, 5).health = 4.0f;       // slot 1
    add(0, UNIT_INFANTRY, 6, 4);                 // slot 2
    add(0, UNIT_APC, 7, 4).load[0] = soldier();  // slot 3
    add(0, UNIT_APC, 0, 0);                      // slot 4, empty
    add(1, UNIT_TANK, 8, 1);
    // The first look at a state has nothing to compare with.
    invariants::watch w;
    ASSERT_EQ(w.check(), "") << c.what;
    if (c.before) {
      c.before();
      ASSERT_EQ(w.check(), "") << c.what;
    }
    c.act();
    const std::string report = w.check();
    if (std::string(c.caught).empty())
      EXPECT_EQ(report, "") << c.what;
    else
      EXPECT_NE(report.find(c.caught), std::string::npos) << c.what << ": " << report;
  }
}

TEST_F(Invariants, AComputerTurnSortingItsSlotsIsFollowed) {
  // Slots in the order the map made them; the computer's turn start puts the
  // Artillery first, then the Tank, then the APC with its soldier.
  struct row {
    const char* what;
    bool lose_the_apc;
  };
  for (const row& r : {row{"sorted", false}, row{"sorted, and the APC gone without a trace", true}}) {
    SetUp();
    player[0].controller = CTRL_COMPUTER;
    add(0, UNIT_APC, 7, 4).load[0] = soldier();
    add(0, UNIT_TANK, 2, 2);
    add(0, UNIT_ARTILLERY, 3, 3);
    add(1, UNIT_TANK, 8, 1);
    var.state = PS_AI;
    invariants::watch w;
    ASSERT_EQ(w.check(), "");
    player[0].sort_units();
    ASSERT_EQ(player[0].units[0].type, UNIT_ARTILLERY);
    ASSERT_EQ(player[0].units[2].type, UNIT_APC);
    if (r.lose_the_apc) {
      player[0].units[2].exists = 0;
      worldmap.tiles[7][4].set_unit(-1, -1);
    }
    const std::string report = w.check();
    if (r.lose_the_apc)
      EXPECT_NE(report.find("left play"), std::string::npos) << r.what << ": " << report;
    else
      EXPECT_EQ(report, "") << r.what;
  }
}

}  // namespace
