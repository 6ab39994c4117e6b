#include <cstdio>
// Computer against computer: the real play loop driven tick by tick on
// fixture maps of several shapes, to a winner or a turn limit, with the unit
// codes on the tiles checked after every tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>
#include <string>

#include "core/rules.h"
#include "frontend/mapfile.h"
#include "support/ai_game.h"
#include "support/stall_watch.h"
#include "support/testdir.h"

namespace {

// Enough for fifty units that each glide, wait, walk and fight; a turn that
// runs longer is stuck.
constexpr int TURN_TICK_BOUND = 20000;

// A game whose ticks stop coming is stuck, however busy the machine: a
// tick, planning included, takes well under a second even in the sanitizer
// build on two cores shared with a dozen other tasks each.  The test's own
// time-out (tests/CMakeLists.txt) is only the outer bound of a game that
// crawls on.
constexpr std::chrono::seconds STALL_LIMIT{300};

// The long soak sets DORVANE_AI_GAME_TURNS; CI keeps to about 30 turns a
// map, or the case's own limit.
int turn_limit(int own) {
  if (const char* s = std::getenv("DORVANE_AI_GAME_TURNS"))
    if (std::atoi(s) > 0) return std::atoi(s);
  return own;
}

struct game_case {
  std::string map;
  int players;  // 0: whatever the map says
  std::string folder = "tests/fixtures/maps";
  bool own_profile = false;
  // A little longer on the maps where a side falls within reach of CI, so
  // that the defeat and the winner's hand-over are played there too.
  int turns = 30;
  // Island maps: the computer must ferry units across and use the teleporters.
  bool ferries = false;
  bool teleports = false;
};

// The teleporter tiles of a map file, read from its grid.
int teleporters_in(const std::string& path) {
  std::istringstream in(aigame::read_all(path));
  int w = 0, h = 0, players = 0, pads = 0;
  in >> w >> h >> players;
  for (int k = 0, code = 0; k < w * h && in >> code; k++) pads += code == 600;
  return pads;
}

// Every map the game ships, each with its own profile.
std::vector<game_case> shipped_maps() {
  std::vector<game_case> maps;
  std::error_code ec;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(DORVANE_SOURCE_DIR) + "/content/player/maps", ec))
    if (e.path().extension() == ".map") {
      game_case g{e.path().stem().string(), 0, "content/player/maps", true};
      // Atoll's sides start on islands of their own: only transports reach the enemy.
      g.ferries = g.map == "Atoll";
      // A map with pads puts them where the computer's plans lead through them.
      g.teleports = teleporters_in(e.path().string()) > 1;
      maps.push_back(g);
    }
  std::sort(maps.begin(), maps.end(), [](const game_case& a, const game_case& b) { return a.map < b.map; });
  return maps;
}

class AiGameWorld : public ::testing::Test {
 protected:
  aigame::officers o;
  void SetUp() override {
    testsupport::enter_empty_dir();
    aigame::headless_world();
  }
  void TearDown() override {
    for (_player& p : player) p.reset();
    for (int p = 0; p < 4; p++) currentcharacter[p] = nullptr;
    do_ai(0, true);
    ai_unit_animating = false;
    global.newgame = 0;
    var = _playvars{};
    aigame::release_world();
  }
};

class AiGame : public AiGameWorld, public ::testing::WithParamInterface<game_case> {};

// A map played with its own profile gets the profile beside it, as the map
// selection loads it after the map: the map reader itself leaves whatever
// profile the last game had (none at all in a fresh process, and then no side
// ever buys).
TEST_F(AiGameWorld, StartsWithTheProfileBesideTheMapWhenAskedFor) {
  const std::string from = std::string(DORVANE_SOURCE_DIR) + "/content/player/maps/Creekside";
  ASSERT_TRUE(aigame::install_map(from + ".map", "Creekside"));
  std::istringstream profile(aigame::read_all(from + ".ai"));
  for (int t = 0; t < 18; t++) theai.weight[t] = theai.limit[t] = -5;
  ASSERT_TRUE(aigame::start_game("maps/Creekside.map", "Creekside", o, true));
  for (int t = 0; t < 18; t++) {
    std::string name, word;
    int weight = -1, limit = -1;
    profile >> name >> word >> weight >> word >> limit;
    EXPECT_EQ(theai.weight[t], weight) << name;
    EXPECT_EQ(theai.limit[t], limit) << name;
  }
}

TEST_P(AiGame, PlaysToAWinnerOrTheTurnLimitWithEveryCodeOnItsTile) {
  const game_case c = GetParam();
  const int limit = turn_limit(c.turns);
  testsupport::stall_watch stall("the computer-versus-computer game on " + c.map, "tick", STALL_LIMIT);
  long ticks = 0;
  ASSERT_TRUE(aigame::install_map(std::string(DORVANE_SOURCE_DIR) + "/" + c.folder + "/" + c.map + ".map", c.map));
  ASSERT_TRUE(aigame::start_game("maps/" + c.map + ".map", c.map, o, c.own_profile));
  int sides = 0;
  for (const _player& p : player) sides += p.playing == 1;
  ASSERT_EQ(sides, c.players ? c.players : numplayers);

  int start_owned[4];
  for (int p = 0; p < 4; p++) start_owned[p] = buildings_owned(p);
  int start_units = 0;
  for (const _player& p : player) start_units += p.units_in_play();

  bool moved = false, battles = false;
  int teleport_ticks = 0, defeats = 0, last_state = -1, landings = 0;
  // What each transport carried on the last tick, to see cargo set down.
  short carried[4][50][2] = {};
  int side_turns[4] = {0, 0, 0, 0};
  int last_pturn = -1;
  const aigame::result r = aigame::play(limit, TURN_TICK_BOUND, true, [&] {
    stall.pat(++ticks);
    if (var.state == PS_AI && pturn != last_pturn) {
      side_turns[pturn]++;
      last_pturn = pturn;
    }
    for (const _player& p : player)
      for (const _unit& u : p.units)
        if (u.exists == 1 && u.is_moving()) moved = true;
    for (int p = 0; p < 4; p++)
      for (int i = 0; i < 50; i++) {
        const _unit& u = player[p].units[i];
        for (int k = 0; k < 2; k++) {
          const short now = u.exists == 1 ? u.load[k].loaded : 0;
          // Cargo gone while its transport still stands: it was set down.
          if (carried[p][i][k] && !now && u.exists == 1) landings++;
          carried[p][i][k] = now;
        }
      }
    if (in_battle) battles = true;
    if (ai_unit_animating) teleport_ticks++;
    if (var.state == PS_DEFEATED && last_state != PS_DEFEATED) defeats++;
    last_state = var.state;
  });
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.winner || r.turns == limit) << r.turns << " turns";
  EXPECT_LE(r.longest_turn, TURN_TICK_BOUND);
  // Every side got to play, and the sides did more than stand still.
  for (int p = 0; p < sides; p++) EXPECT_GE(side_turns[p], 1) << "player " << p;
  EXPECT_TRUE(moved);
  bool changed = false;
  for (int p = 0; p < 4; p++) changed |= buildings_owned(p) != start_owned[p];
  int end_units = 0;
  for (const _player& p : player) end_units += p.units_in_play();
  EXPECT_TRUE(changed || battles || end_units != start_units) << "nothing was captured, fought or built";
  if (c.ferries) {
    EXPECT_GT(landings, 0) << "no transport set its cargo down";
  }
  if (c.teleports) {
    EXPECT_GT(teleport_ticks, 0) << "no teleporter was used";
  }
  RecordProperty("turns", r.turns);
  RecordProperty("ticks", std::to_string(r.ticks));
  RecordProperty("longest_turn", r.longest_turn);
  RecordProperty("teleport_ticks", teleport_ticks);
  RecordProperty("landings", landings);
  std::printf("%s: %d turns, %d landings, %d teleport ticks, %d defeats\n", c.map.c_str(), r.turns, landings,
              teleport_ticks, defeats);
  RecordProperty("defeats", defeats);
}

INSTANTIATE_TEST_SUITE_P(FixtureMaps, AiGame,
                         ::testing::Values(game_case{"duel", 2}, game_case{"corridor", 2, "tests/fixtures/maps", false, 50},
                                           game_case{"islands", 2, "tests/fixtures/maps", false, 40, true, true},
                                           game_case{"fourcorners", 4}),
                         [](const ::testing::TestParamInfo<game_case>& info) { return info.param.map; });
INSTANTIATE_TEST_SUITE_P(ShippedMaps, AiGame, ::testing::ValuesIn(shipped_maps()),
                         [](const ::testing::TestParamInfo<game_case>& info) { return info.param.map; });

}  // namespace
