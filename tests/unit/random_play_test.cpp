// Human turns played by random input: random small maps and armies, and a
// player who clicks units, draws paths, clicks tiles in and out of reach,
// takes random menu entries, presses the keys of play and ends turns, for
// many turns on each map.  The rules of play are checked after every tick,
// and a broken one names the seed, the tick and the state.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "core/beaches.h"
#include "core/choices.h"
#include "core/moveselect.h"
#include "opponent/ai.h"
#include "opponent/ai_types.h"
#include "play_support.h"
#include "presentation/mouse.h"
#include "support/invariants.h"

namespace {

// Seeds played, and the ticks each seed plays over its maps.  The computer
// games need more seeds: a unit short of fuel with nothing to do but make
// room on its factory, or a Lander unloading from its port, comes up only
// every few dozen maps.
constexpr unsigned FIRST_SEED = 1;
constexpr unsigned HUMAN_SEEDS = 20;
constexpr unsigned COMPUTER_SEEDS = 60;
constexpr long TICKS_PER_SEED = 15000;

// One tick of input: where the pointer goes (or stays, wherever the game
// last put it), the buttons and the keys held.
struct frame {
  bool moves = false;
  int x = 0, y = 0, buttons = 0;
  bool space = false, shift = false, esc = false;
};

// The pointer and the keys through the places the game reads them from.
void feed(const frame& f) {
  if (f.moves)
    feed_pointer(f.x, f.y, f.buttons);
  else
    feed_buttons(f.buttons);
  key[KEY_SPACE] = f.space;
  key[KEY_LSHIFT] = f.shift;
  key[KEY_ESC] = f.esc;
}

// Entries the random player may take.  Saving opens the modal save box,
// options its own screen and quitting leaves play: none is a move of play.
const std::vector<std::string> playable_entries = {
    "Load", "Merge", "Attack", "Supply", "Teleport", "Capture", "Unload", "Dive", "Surface", "Standby", "Cancel",
    "End Turn", "Power", "Continue Attack", "Cancel Attack", "Continue Unload", "Cancel Unload", "Continue Teleport",
    "Cancel Teleport", "Anti-Air", "APC", "Artillery", "B-Copter", "B-Ship", "Bomber", "Cruiser", "Fighter",
    "Infantry", "Lander", "Md-Tank", "Mech", "Missiles", "Recon", "Rockets", "Sub", "T-Copter", "Tank", "-"};

class RandomPlay : public playtest::Play {
 protected:
  std::mt19937 rng;
  std::deque<frame> pending;

  int roll(int n) { return n <= 1 ? 0 : (int)(rng() % (unsigned)n); }
  bool chance(int percent) { return roll(100) < percent; }

  void TearDown() override {
    frame none;
    feed(none);
    beaches.clear();
    teleports.clear();
    Play::TearDown();
  }

  // A random map of 6 x 5 to 26 x 18 tiles with both sides' headquarters,
  // bases, airports, ports, neutral cities, sea with beaches and teleporters.
  void random_map() {
    worldmap.length = 6 + roll(21);
    worldmap.height = 5 + roll(14);
    const int w = worldmap.length, h = worldmap.height;
    for (int x = 0; x < MAP_MAX_L; x++)
      for (int y = 0; y < MAP_MAX_H; y++) paint(x, y, SET_LAND, 3);
    // A band of sea along one edge, a beach on its shore.
    const int sea = roll(3) == 0 ? 0 : 1 + roll(std::max(1, w / 3));
    for (int x = 0; x < sea && x < w; x++)
      for (int y = 0; y < h; y++) paint(x, y, x == sea - 1 && chance(40) ? SET_SHOAL : SET_SEA, roll(25) % 25);
    for (int x = sea; x < w; x++)
      for (int y = 0; y < h; y++) {
        const int r = roll(100);
        if (r < 10) paint(x, y, SET_LAND, 2);        // wood
        else if (r < 17) paint(x, y, SET_LAND, 4);   // mountain
        else if (r < 25) paint(x, y, SET_LAND, 0);   // road
        else if (r < 30) paint(x, y, SET_RIVER, roll(16));
        else if (r < 32) paint(x, y, SET_SPECIAL, 0);  // teleporter
        else if (r < 33) paint(x, y, SET_SPECIAL, 1);  // blocked
        else if (r < 36) paint(x, y, SET_SHOAL, roll(25));
      }
    auto land_tile = [&](int& x, int& y) {
      for (int k = 0; k < 200; k++) {
        x = sea + roll(std::max(1, w - sea));
        y = roll(h);
        if (x < w && worldmap.tiles[x][y].get_set() == SET_LAND) return true;
      }
      return false;
    };
    int x, y;
    for (int p = 0; p < 2; p++)
      if (land_tile(x, y)) paint(x, y, SET_BUILDINGS, p);
    for (int k = 0; k < 3 + roll(6); k++)
      if (land_tile(x, y)) {
        const int kind = BLD_CITY + roll(4);  // city, base, airport or port
        const int owner = roll(4) - 1;        // neutral or one of three sides
        paint(x, y, SET_BUILDINGS, building(kind, owner));
      }
    get_connected_beaches();
    get_teleports();
  }

  // A unit of a random type for side p on a free tile it can stand on, with
  // random health, fuel and ammunition, and now and then cargo aboard.
  void random_unit(int p) {
    // Now and then a second unit of a type the side has, to merge with.
    int type = roll(18);
    for (const _unit& o : player[p].units)
      if (o.exists == 1 && chance(8)) type = o.type;
    _unit probe;
    const _unitproperties pr = probe.get_properties(type);
    for (int k = 0; k < 100; k++) {
      int x = roll(worldmap.length), y = roll(worldmap.height);
      // Often on one of its side's own factories, where it has to make room.
      if (k < 20 && chance(50)) {
        std::vector<_loc> own;
        for (int bx = 0; bx < worldmap.length; bx++)
          for (int by = 0; by < worldmap.height; by++)
            if (worldmap.tiles[bx][by].is_unit_producing() && worldmap.tiles[bx][by].owned_by(p)) own.push_back(_loc(bx, by));
        if (!own.empty()) {
          const _loc l = own[roll((int)own.size())];
          x = l.x;
          y = l.y;
        }
      }
      if (any_unit_here(x, y) != -1 || moves_needed(pr.movetype, x, y) >= IMPASSABLE) continue;
      const int slot = player[p].create_unit(type, x, y, p);
      if (slot < 0) return;
      _unit& u = player[p].units[slot];
      u.health = (float)(1 + roll(19)) / 2.0f;
      u.gas = (short)(chance(30) ? roll(6) : roll(pr.gas + 1));
      u.ammo = (short)roll(pr.ammo + 1);
      const int soldier = chance(50) ? UNIT_INFANTRY : UNIT_MECH;
      if ((type == UNIT_APC || type == UNIT_T_COPTER) && chance(50))
        u.load[0] = _loadslot{1, (short)soldier, 40, 3, 7.5f, 0, 0, 0, 0, 0.0f};
      if (type == UNIT_LANDER)
        for (int s = 0; s < 2; s++)
          if (chance(50)) {
            const int cargo = chance(30) ? UNIT_APC : (chance(50) ? UNIT_TANK : soldier);
            u.load[s] = _loadslot{1, (short)cargo, 30, 2, 6.0f, 0, 0, 0, 0, 0.0f};
            if (cargo == UNIT_APC && chance(50)) {
              u.load[s].subloaded = 1;
              u.load[s].subtype = (short)soldier;
              u.load[s].subgas = 50;
              u.load[s].subammo = 4;
              u.load[s].subhealth = 9.0f;
            }
          }
      return;
    }
  }

  // A fresh game: map, two or three sides (the third allied with the first),
  // their armies, cash, power meters and officers' powers.
  void random_game(int controller = CTRL_HUMAN) {
    SetUp();
    random_map();
    const int sides = chance(40) ? 3 : 2;
    for (int p = 0; p < 4; p++) {
      player[p].playing = player[p].everplaying = p < sides;
      player[p].team = p == 2 ? 0 : p;
      player[p].controller = controller;
      player[p].cash = roll(30001);
      int powers[6];
      for (int& v : powers) v = roll(3);
      officer[p].create("Officer", "Random", roll(6), roll(6), powers, "Random", nullptr);
      officer[p].powneeded = 10 * roll(6);
      player[p].power = chance(30) ? officer[p].powneeded : roll(officer[p].powneeded + 1);
    }
    for (int p = 0; p < sides; p++)
      for (int k = 0; k < 3 + roll(9); k++) random_unit(p);
    gameoptions.timelimit = chance(30) ? 200 + roll(800) : TIMELIMIT_NONE;
    gameoptions.funds = 1000 * roll(3);
    gameoptions.showdamage = chance(50);
    global.battleanimation = chance(30);
    global.newgame = 1;
    var.newturn = 1;
  }

  int tile_px(int x) const { return (x - worldmap.scrollx) * 32 + 16 + worldmap.offsetx; }
  int tile_py(int y) const { return (y - worldmap.scrolly) * 32 + 16 + worldmap.offsety; }

  void hold(frame f, int ticks) {
    for (int k = 0; k < ticks; k++) pending.push_back(f);
  }
  void click_at(int x, int y, int button = 1) {
    frame f;
    f.moves = true;
    f.x = x;
    f.y = y;
    pending.push_back(f);
    f.buttons = button;
    hold(f, 1 + roll(2));
    f.buttons = 0;
    pending.push_back(f);
  }
  void click_tile(int x, int y, int button = 1) { click_at(tile_px(x), tile_py(y), button); }
  void point_tile(int x, int y) {
    frame f;
    f.moves = true;
    f.x = tile_px(x);
    f.y = tile_py(y);
    pending.push_back(f);
  }

  std::vector<const _unit*> own_units(bool ready_only) const {
    std::vector<const _unit*> out;
    for (const _unit& u : player[pturn].units)
      if (u.exists == 1 && (!ready_only || u.ready == 1)) out.push_back(&u);
    return out;
  }
  const _unit* any_unit() {
    std::vector<const _unit*> all;
    for (const _player& p : player)
      for (const _unit& u : p.units)
        if (u.exists == 1) all.push_back(&u);
    return all.empty() ? nullptr : all[roll((int)all.size())];
  }

  // Clicks one of the menu entries the last tick drew; false when none.
  bool click_menu_entry() {
    std::vector<const drawthing*> found;
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_TEXTOUT &&
          std::find(playable_entries.begin(), playable_entries.end(), d.text) != playable_entries.end())
        found.push_back(&d);
    if (found.empty()) return false;
    const drawthing* d = found[roll((int)found.size())];
    // The general menu's way out of the turn comes up often enough for the
    // turns to pass, but not at every opening.
    if (d->text == "End Turn" && chance(50)) return click_menu_entry();
    click_at(d->x + 4, d->y + 3);
    return true;
  }

  void idle() { pending.push_back(frame{}); }

  // What the random player does next, by what the game shows.
  void decide() {
    const _unit* sel =
        (var.selected >= 0 && var.selected < 50) ? &player[pturn].units[var.selected] : nullptr;
    switch (var.state) {
      case PS_NOTHING_HAPPENING: {
        const int r = roll(100);
        const std::vector<const _unit*> ready = own_units(true);
        if (r < 45 && !ready.empty()) {
          const _unit* u = ready[roll((int)ready.size())];
          click_tile(u->tilex, u->tiley);
        } else if (r < 60) {
          click_tile(roll(worldmap.length), roll(worldmap.height));
        } else if (r < 66) {
          if (chance(50)) {
            click_at(roll(640), roll(480), 2);
          } else {
            frame f;
            f.esc = true;
            hold(f, 2);
            idle();
          }
        } else if (r < 72) {
          frame f;
          if (const _unit* u = any_unit()) {
            f.moves = true;
            f.x = tile_px(u->tilex);
            f.y = tile_py(u->tiley);
          }
          (chance(50) ? f.space : f.shift) = true;
          hold(f, 1 + roll(4));
          idle();
        } else if (ready.empty() || r < 76) {
          click_at(roll(640), roll(480), 2);  // on to the general menu, and from there the turn's end
        } else {
          frame f;
          f.moves = true;
          f.x = roll(640);
          f.y = roll(480);
          pending.push_back(f);
        }
        break;
      }
      case PS_UNIT_SELECTED: {
        if (!sel) break;
        // Draw a path a few tiles long from where the pointer is, then click.
        int x = pointer_tile_x(), y = pointer_tile_y();
        if (!worldmap.in_bounds(x, y)) x = sel->tilex, y = sel->tiley;
        for (int k = roll(6); k > 0; k--) {
          const int d = roll(4);
          x += d == 0 ? 1 : d == 1 ? -1 : 0;
          y += d == 2 ? 1 : d == 3 ? -1 : 0;
          point_tile(x, y);
          if (chance(30)) point_tile(x, y);
        }
        const int r = roll(100);
        const std::vector<const _unit*> own = own_units(false);
        if (r < 45) {
          click_tile(x, y);
        } else if (r < 60) {
          click_tile(sel->tilex, sel->tiley);
        } else if (r < 85 && !own.empty()) {
          const _unit* o = own[roll((int)own.size())];
          click_tile(o->tilex, o->tiley);
        } else if (const _unit* u = any_unit()) {
          click_tile(u->tilex, u->tiley);
        }
        break;
      }
      case PS_UNIT_ATTACKING:
      case PS_UNIT_UNLOADING:
      case PS_UNIT_TELEPORTING: {
        if (click_menu_entry() && chance(80)) break;
        if (chance(15)) {
          click_at(roll(640), roll(480), 2);  // the continue or cancel panel
          break;
        }
        const _unit* around = sel ? sel : nullptr;
        if (var.state == PS_UNIT_TELEPORTING && !teleports.empty() && chance(70)) {
          const _loc t = teleports[roll((int)teleports.size())];
          click_tile(t.x, t.y);
        } else if (around) {
          click_tile(around->tilex + roll(7) - 3, around->tiley + roll(7) - 3);
        } else if (const _unit* u = any_unit()) {
          click_tile(u->tilex, u->tiley);
        }
        break;
      }
      case PS_ACTION_MENU:
      case PS_GENERAL_MENU:
      case PS_BUILD_MENU:
        // A menu shows its entries from the tick after it opens; a random
        // click could find the entries left out on purpose.
        if (!click_menu_entry()) idle();
        break;
      default:
        idle();
        break;
    }
  }
};

TEST_F(RandomPlay, HumanTurnsKeepTheRulesOfPlay) {
  long total_ticks = 0, turns = 0, games = 0;
  // Play states entered, to see that the random player gets everywhere.
  long entered[PS_OPTIONS + 1] = {};
  int state_before = -1;
  for (unsigned seed = FIRST_SEED; seed < FIRST_SEED + HUMAN_SEEDS; seed++) {
    rng.seed(seed);
    std::srand(seed);
    random_game();
    games++;
    invariants::watch rules;
    pending.clear();
    for (long t = 0; t < TICKS_PER_SEED; t++) {
      if (pending.empty()) decide();
      frame f;
      if (!pending.empty()) {
        f = pending.front();
        pending.pop_front();
      }
      feed(f);
      const int mode = tick();
      total_ticks++;
      if (var.newturn) turns++;
      if (var.state != state_before && var.state >= 0 && var.state <= PS_OPTIONS) entered[var.state]++;
      state_before = var.state;
      const std::string e = rules.check();
      ASSERT_EQ(e, "") << "seed " << seed << ", tick " << t << ": " << e;
      if (mode != LOOP_PLAY) {
        ASSERT_EQ(mode, LOOP_WINNER) << "seed " << seed << ", tick " << t << ": play left for mode " << mode;
        random_game();
        games++;
        rules.forget();
        pending.clear();
      }
    }
  }
  std::printf("%ld ticks, %ld turns, %ld games; entered: moves %ld, action menus %ld, battles %ld, unloads %ld, "
              "teleports %ld, build menus %ld, general menus %ld\n",
              total_ticks, turns, games, entered[PS_UNIT_MOVING], entered[PS_ACTION_MENU], entered[PS_BATTLE],
              entered[PS_UNIT_UNLOADING], entered[PS_UNIT_TELEPORTING], entered[PS_BUILD_MENU],
              entered[PS_GENERAL_MENU]);
  RecordProperty("ticks", std::to_string(total_ticks));
  RecordProperty("turns", std::to_string(turns));
  RecordProperty("games", std::to_string(games));
  // The random player must get round to playing: turns pass, and every kind
  // of action is reached, or the checks above watched nothing much.
  EXPECT_GT(turns, (long)HUMAN_SEEDS * 5);
  for (int s : {PS_UNIT_MOVING, PS_ACTION_MENU, PS_BATTLE, PS_UNIT_UNLOADING, PS_UNIT_TELEPORTING, PS_BUILD_MENU,
                PS_GENERAL_MENU, PS_UNIT_ATTACKING})
    EXPECT_GT(entered[s], 0) << "play state " << s << " never reached";
}

// The same maps and armies, every side computer-controlled: short of fuel
// as many units start, no plan may walk one dry, and every landing and
// boarding keeps the rules.
TEST_F(RandomPlay, ComputerTurnsKeepTheRulesOfPlay) {
  theai = defaultai;
  long total_ticks = 0, turns = 0;
  for (unsigned seed = FIRST_SEED; seed < FIRST_SEED + COMPUTER_SEEDS; seed++) {
    rng.seed(seed);
    std::srand(seed);
    do_ai(0, true);
    random_game(CTRL_COMPUTER);
    invariants::watch rules;
    for (long t = 0; t < TICKS_PER_SEED; t++) {
      const int mode = tick();
      total_ticks++;
      if (var.newturn) turns++;
      const std::string e = rules.check();
      ASSERT_EQ(e, "") << "seed " << seed << ", tick " << t << ": " << e;
      if (mode != LOOP_PLAY) {
        ASSERT_EQ(mode, LOOP_WINNER) << "seed " << seed << ", tick " << t << ": play left for mode " << mode;
        break;
      }
    }
  }
  do_ai(0, true);
  std::printf("%ld ticks, %ld turns\n", total_ticks, turns);
  EXPECT_GT(turns, (long)COMPUTER_SEEDS * 2);
}

}  // namespace
